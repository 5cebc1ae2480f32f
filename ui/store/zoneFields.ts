// A zone file's content in memory: edits of its top-level fields, the lookups the tree makes,
// and the setters through which the device mutations change it. All apply at once, on the
// latest state.
import {
  collectIssues,
  countIssues,
  withMember,
  type IssueCounts,
  type ValidationIssue,
  type ZoneData,
  type ZoneDevices,
} from '../model';
import type { StoreContext } from './context';
import { isSet, revalidate } from './shared';
import type { LoadedZonesUpdate, ProjectActions } from './types';

export type ZoneFieldOperations = Pick<
  ProjectActions,
  'updateZoneData' | 'getZoneErrorCount' | 'getZoneDevices' | 'setLoadedZones' | 'setAllErrors' | 'setHasUnsavedChanges'
>;

export function zoneFieldOperations(context: StoreContext): ZoneFieldOperations {
  const { core, setState, markEdited } = context;

  const updateZoneData = (zoneId: number, key: string, value: unknown): void => {
    const { loadedZones: latest } = context.state();
    const zone = latest.get(zoneId);
    if (zone === undefined || !isSet(zone.data)) {
      markEdited({});
      return;
    }
    const data = withMember(zone.data as ZoneData, key, value);
    const errors = revalidate(zone.config.name, zone.config.filename, data, zone.errors, zone.data);
    const loadedZones = new Map(latest).set(zoneId, { ...zone, data, errors });
    markEdited({ loadedZones, allErrors: collectIssues(loadedZones) });
  };

  // Issue lists are replaced, never changed: a zone's counts are worked out once per list, not
  // again each time the tree is drawn.
  const counted = new WeakMap<readonly ValidationIssue[], IssueCounts>();
  const getZoneErrorCount = (zoneId: number): IssueCounts => {
    const zone = context.state().loadedZones.get(zoneId);
    if (!zone) return { errors: 0, warnings: 0 };
    if (!Array.isArray(zone.errors)) return countIssues(zone.errors);
    let counts = counted.get(zone.errors);
    if (counts === undefined) {
      counts = countIssues(zone.errors);
      counted.set(zone.errors, counts);
    }
    return counts;
  };

  const getZoneDevices = (zoneId: number): ZoneDevices | null => {
    const zone = context.state().loadedZones.get(zoneId);
    const devices = zone?.data ? zone.data.devices : undefined;
    return devices && isSet(devices) ? devices : null;
  };

  const setAllErrors = (issues: ValidationIssue[]): void => setState({ allErrors: issues });
  const setHasUnsavedChanges = (value: boolean): void => {
    if (value) context.edits++;
    setState({ hasUnsavedChanges: value });
  };
  const setLoadedZones = (update: LoadedZonesUpdate): void => {
    // The updater may set other fields (the issue list) itself: the views hear one change.
    core.batch(() => {
      const next = typeof update === 'function' ? update(context.state().loadedZones) : update;
      setState({ loadedZones: next });
    });
  };

  return { updateZoneData, getZoneErrorCount, getZoneDevices, setLoadedZones, setAllErrors, setHasUnsavedChanges };
}
