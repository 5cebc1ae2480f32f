// Device operations of one zone. Each kind's module (kinds/) holds its changes of the zone's
// devices; here they become pure changes of the loaded zones map (`deviceChanges`), and
// `DeviceMutations` binds them to the project store's state.
//
// Only the path that changes is copied (map, zone, data, devices, ...); everything else is
// shared with the previous state. Zone data that is not an object is treated as empty.

import { trackDeviceAdded } from '../analytics';
import { withMember } from './json';
import { audioKind, blindKind, globalKind, hvacKind, lightKind, lightPresetKind, videoKind } from './kinds';
import type { DeviceKind, DeviceKindModule } from './kinds';
import { nextSourceIdIn } from './kinds/video';
import type { DevicesChange } from './kinds/kind';
import type {
  DeviceType,
  LoadedZonesMap,
  ReadonlyLoadedZones,
  ValidationIssue,
  ZoneData,
  ZoneDevices,
} from './records';
import { asObject } from './shape';
import { validateZone } from './validation';

/** The zone with its devices replaced by transform(devices) and validated again. */
export function applyDeviceChange(
  map: ReadonlyLoadedZones,
  zoneId: number,
  transform: (devices: ZoneDevices) => ZoneDevices,
): LoadedZonesMap {
  const next = new Map(map);
  const zone = map.get(zoneId);
  if (zone === undefined || zone.data === null || zone.data === undefined) return next;
  const data = asObject(zone.data) ?? {};
  const devices = (asObject(data.devices) ?? {}) as ZoneDevices;
  const newData = withMember(data, 'devices', transform(devices)) as unknown as ZoneData;
  const errors = validateZone(zone.config.name, zone.config.filename, newData, data);
  next.set(zoneId, { ...zone, data: newData, errors });
  return next;
}

/** Every zone's issues, in map order. */
export function collectIssues(map: ReadonlyLoadedZones): ValidationIssue[] {
  const lists: ValidationIssue[][] = [];
  for (const zone of map.values()) if (Array.isArray(zone.errors)) lists.push(zone.errors);
  // One concat copies the lists whole; pushing thousands of spread arguments is far slower.
  return ([] as ValidationIssue[]).concat(...lists);
}

/**
 * The id for a new source of a video zone: the highest id there plus 1 (1 when there is
 * none). Ids that are not set, or are not numbers, count as 0.
 */
export function nextSourceId(map: ReadonlyLoadedZones, zoneId: number, videoIndex: number): number {
  return nextSourceIdIn(asObject(map.get(zoneId)?.data)?.devices, videoIndex);
}

/** An operation of the zone `zoneId` as a pure change of the loaded zones map. */
type Change<A extends unknown[]> = (map: ReadonlyLoadedZones, zoneId: number, ...args: A) => LoadedZonesMap;

function onZone<A extends unknown[]>(change: DevicesChange<A>): Change<A> {
  return (map, zoneId, ...args) => applyDeviceChange(map, zoneId, (devices) => change(devices, ...args));
}

const light = lightKind.changes;
const preset = lightPresetKind.changes;
const blind = blindKind.changes;
const audio = audioKind.changes;
const video = videoKind.changes;
const hvac = hvacKind.changes;
const global = globalKind.changes;

/** Every kind's operations as pure functions of the loaded zones map, in the kinds' order. */
export const deviceChanges = {
  updateLight: onZone(light.updateLight),
  updateLightCommand: onZone(light.updateLightCommand),
  addLight: onZone(light.addLight),
  deleteLight: onZone(light.deleteLight),
  updateLightPreset: onZone(preset.updateLightPreset),
  addLightPreset: onZone(preset.addLightPreset),
  deleteLightPreset: onZone(preset.deleteLightPreset),
  updateBlind: onZone(blind.updateBlind),
  updateBlindCommand: onZone(blind.updateBlindCommand),
  addBlind: onZone(blind.addBlind),
  deleteBlind: onZone(blind.deleteBlind),
  updateAudioZone: onZone(audio.updateAudioZone),
  updateAudioCommand: onZone(audio.updateAudioCommand),
  addAudioZone: onZone(audio.addAudioZone),
  deleteAudioZone: onZone(audio.deleteAudioZone),
  updateVideoZone: onZone(video.updateVideoZone),
  updateVideoCommand: onZone(video.updateVideoCommand),
  addVideoZone: onZone(video.addVideoZone),
  deleteVideoZone: onZone(video.deleteVideoZone),
  addVideoSource: onZone(video.addVideoSource),
  updateVideoSource: onZone(video.updateVideoSource),
  deleteVideoSource: onZone(video.deleteVideoSource),
  updateHVAC: onZone(hvac.updateHVAC),
  updateHVACCommand: onZone(hvac.updateHVACCommand),
  addHVAC: onZone(hvac.addHVAC),
  deleteHVAC: onZone(hvac.deleteHVAC),
  updateGlobalCommand: onZone(global.updateGlobalCommand),
};

export type DeviceChanges = typeof deviceChanges;

/** The operations of one kind, as pure changes of the loaded zones map. */
export type KindChanges<K extends DeviceKind> = Pick<
  DeviceChanges,
  keyof Extract<DeviceKindModule, { kind: K }>['changes'] & keyof DeviceChanges
>;

type ChangeNames<R> = R extends { changes: infer C } ? keyof C : never;
type Same<A, B> = [A] extends [B] ? ([B] extends [A] ? true : false) : false;
type Holds<T extends true> = T;
/** Compiles only while deviceChanges names every change of every kind, and nothing else. */
export type EveryChangeNamed = Holds<Same<keyof DeviceChanges, ChangeNames<DeviceKindModule>>>;

type Bound<C> = C extends Change<infer A> ? (zoneId: number, ...args: A) => void : never;

/** The store-bound operations: the same arguments without the map, and no result. */
export type DeviceMutations = { readonly [N in keyof DeviceChanges]: Bound<DeviceChanges[N]> };

/** The store's setter, called here with its updater form: latest map -> new map. */
export type SetLoadedZones = (update: (latest: ReadonlyLoadedZones) => LoadedZonesMap) => void;

/**
 * Binds the device operations to the project store. Each operation applies its change to the
 * latest map through setLoadedZones's updater form (so operations called in a row build on
 * each other, whenever the factory was built), rebuilds allErrors in the same step, sets the
 * unsaved flag and, for device additions, reports device_added.
 *
 * loadedZones (the map, or a function returning the latest one) is taken for the store's
 * binding only: every operation reads the state it changes from the updater.
 */
export function DeviceMutations(
  loadedZones: ReadonlyLoadedZones | (() => ReadonlyLoadedZones),
  setLoadedZones: SetLoadedZones,
  setAllErrors: (issues: ValidationIssue[]) => void,
  setHasUnsavedChanges: (value: boolean) => void,
): DeviceMutations {
  const bind =
    <A extends unknown[]>(change: Change<A>, added?: (...args: A) => DeviceType) =>
    (zoneId: number, ...args: A): void => {
      setLoadedZones((latest) => {
        const next = change(latest, zoneId, ...args);
        setAllErrors(collectIssues(next));
        return next;
      });
      setHasUnsavedChanges(true);
      if (added !== undefined) trackDeviceAdded(added(...args));
    };
  const c = deviceChanges;
  return {
    updateLight: bind(c.updateLight),
    updateLightCommand: bind(c.updateLightCommand),
    addLight: bind(c.addLight, lightKind.added.addLight),
    deleteLight: bind(c.deleteLight),
    updateLightPreset: bind(c.updateLightPreset),
    addLightPreset: bind(c.addLightPreset, lightPresetKind.added.addLightPreset),
    deleteLightPreset: bind(c.deleteLightPreset),
    updateBlind: bind(c.updateBlind),
    updateBlindCommand: bind(c.updateBlindCommand),
    addBlind: bind(c.addBlind, blindKind.added.addBlind),
    deleteBlind: bind(c.deleteBlind),
    updateAudioZone: bind(c.updateAudioZone),
    updateAudioCommand: bind(c.updateAudioCommand),
    addAudioZone: bind(c.addAudioZone, audioKind.added.addAudioZone),
    deleteAudioZone: bind(c.deleteAudioZone),
    updateVideoZone: bind(c.updateVideoZone),
    updateVideoCommand: bind(c.updateVideoCommand),
    addVideoZone: bind(c.addVideoZone, videoKind.added.addVideoZone),
    deleteVideoZone: bind(c.deleteVideoZone),
    addVideoSource: bind(c.addVideoSource),
    updateVideoSource: bind(c.updateVideoSource),
    deleteVideoSource: bind(c.deleteVideoSource),
    updateHVAC: bind(c.updateHVAC),
    updateHVACCommand: bind(c.updateHVACCommand),
    addHVAC: bind(c.addHVAC, hvacKind.added.addHVAC),
    deleteHVAC: bind(c.deleteHVAC),
    updateGlobalCommand: bind(c.updateGlobalCommand),
  };
}
