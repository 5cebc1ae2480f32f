// Device operations of one zone, grouped by device kind in `deviceKinds`: each kind's changes
// are pure functions of the loaded zones map, and `DeviceMutations` binds them all to the
// project store's state.
//
// Only the path that changes is copied (map, zone, data, devices, list, record, commands,
// group); everything else is shared with the previous state. A value that should be a list or
// an object but holds something else (a hand-edited file) is treated as empty, so it is
// replaced instead of being spread into garbage or crashing the editor.

import { trackDeviceAdded } from '../analytics';
import { withMember, withMembers } from './json';
import {
  newAudioZone,
  newBlind,
  newHVAC,
  newLight,
  newLightPreset,
  newRgbLight,
  newVideoSource,
  newVideoZone,
} from './records';
import type {
  AudioZone,
  Blind,
  DeviceType,
  HVACUnit,
  JoinGroupName,
  JoinNumber,
  Light,
  LightPreset,
  LoadedZonesMap,
  ReadonlyLoadedZones,
  ValidationIssue,
  VideoSource,
  VideoZone,
  ZoneData,
  ZoneDevices,
} from './records';
import { validateZone } from './validation';

type JsonObject = Record<string, unknown>;

function asObject(value: unknown): JsonObject | undefined {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as JsonObject) : undefined;
}

function asList(value: unknown): readonly unknown[] {
  return Array.isArray(value) ? value : [];
}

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

// List and record helpers. A position outside the list matches nothing, but the list is still
// copied: the caller's change always yields a new list.

function inRange(list: readonly unknown[], index: number): boolean {
  return Number.isInteger(index) && index >= 0 && index < list.length;
}

function replaceAt(list: readonly unknown[], index: number, change: (item: unknown) => unknown): unknown[] {
  const copy = list.slice();
  if (inRange(list, index)) copy[index] = change(list[index]);
  return copy;
}

function removeAt(list: readonly unknown[], index: number): unknown[] {
  if (!inRange(list, index)) return list.slice();
  const copy = list.slice();
  copy.splice(index, 1);
  return copy;
}

type ListKey = 'lights' | 'light_presets' | 'blinds' | 'audio_zones' | 'video_zones' | 'hvac';

function changeList(devices: ZoneDevices, key: ListKey, change: (list: readonly unknown[]) => unknown[]): ZoneDevices {
  return withMember(devices, key, change(asList(devices[key])));
}

function merge(record: unknown, partial: object): unknown {
  return withMembers(asObject(record) ?? {}, partial);
}

/** record.commands[group][key] = value, creating what is missing at the end of its parent. */
function setJoin(record: unknown, group: string, key: string, value: JoinNumber): JsonObject {
  const base = asObject(record) ?? {};
  const commands = asObject(base.commands) ?? {};
  const joins = asObject(commands[group]) ?? {};
  return withMember(base, 'commands', withMember(commands, group, withMember(joins, key, value)));
}

function changeSources(
  devices: ZoneDevices,
  videoIndex: number,
  change: (sources: readonly unknown[]) => unknown[],
): ZoneDevices {
  return changeList(devices, 'video_zones', (zones) =>
    replaceAt(zones, videoIndex, (zone) => {
      const base = asObject(zone) ?? {};
      return withMember(base, 'sources', change(asList(base.sources)));
    }),
  );
}

/**
 * The id for a new source of a video zone: the highest id there plus 1 (1 when there is
 * none). Ids that are not set, or are not numbers, count as 0.
 */
export function nextSourceId(map: ReadonlyLoadedZones, zoneId: number, videoIndex: number): number {
  const devices = asObject(asObject(map.get(zoneId)?.data)?.devices);
  const zones = asList(devices?.video_zones);
  const zone = inRange(zones, videoIndex) ? asObject(zones[videoIndex]) : undefined;
  const sources = asList(zone?.sources);
  if (sources.length === 0) return 1;
  let highest = -Infinity;
  for (const source of sources) {
    const id = asObject(source)?.id;
    const value = typeof id === 'number' && Number.isFinite(id) ? id : 0;
    if (value > highest) highest = value;
  }
  return highest + 1;
}

type Change<A extends unknown[]> = (map: ReadonlyLoadedZones, zoneId: number, ...args: A) => LoadedZonesMap;

function updater<A extends unknown[]>(
  key: ListKey,
  change: (list: readonly unknown[], ...args: A) => unknown[],
): Change<A> {
  return (map, zoneId, ...args) =>
    applyDeviceChange(map, zoneId, (devices) => changeList(devices, key, (list) => change(list, ...args)));
}

const mergeAt = (list: readonly unknown[], index: number, partial: object) =>
  replaceAt(list, index, (record) => merge(record, partial));
const joinAt = (group: string) => (list: readonly unknown[], index: number, key: string, value: JoinNumber) =>
  replaceAt(list, index, (record) => setJoin(record, group, key, value));
const appendOf = (template: () => unknown) => (list: readonly unknown[]) => [...list, template()];

/** A command change whose group the caller names. */
function groupJoin(key: ListKey): Change<[index: number, group: JoinGroupName, key: string, value: JoinNumber]> {
  return (map, zoneId, index, group, joinKey, value) =>
    applyDeviceChange(map, zoneId, (devices) =>
      changeList(devices, key, (list) => joinAt(group)(list, index, joinKey, value)),
    );
}

interface KindRow<K extends string, C extends Record<string, Change<never[]>>> {
  /** The selection type that shows the kind's panel. */
  kind: K;
  /** Its member of the zone's devices. */
  key: keyof ZoneDevices & string;
  /** Whether that member is a list (global is one object). */
  isList: boolean;
  /** The record an addition appends (the plain one where there are two). */
  template?: () => unknown;
  /** The kind's operations, as pure changes of the loaded zones map. */
  changes: C;
  /** The usage event each addition reports, from the addition's arguments. */
  added?: {
    readonly [N in keyof C]?: (
      ...args: Parameters<C[N]> extends [unknown, unknown, ...infer A] ? A : never
    ) => DeviceType;
  };
}

const kindRow = <const K extends string, C extends Record<string, Change<never[]>>>(row: KindRow<K, C>) => row;

/**
 * The device kinds in the zone tree's order: what each keeps in the zone file and the
 * operations that change it. The editors add their own part (icon, titles, panel) per kind.
 */
export const deviceKinds = [
  kindRow({
    kind: 'lights',
    key: 'lights',
    isList: true,
    template: newLight,
    changes: {
      updateLight: updater('lights', mergeAt) as Change<[index: number, partial: Partial<Light>]>,
      updateLightCommand: groupJoin('lights'),
      addLight: ((map, zoneId, isRgb = false) =>
        applyDeviceChange(map, zoneId, (devices) =>
          changeList(devices, 'lights', appendOf(isRgb ? newRgbLight : newLight)),
        )) as Change<[isRgb?: boolean]>,
      deleteLight: updater('lights', removeAt) as Change<[index: number]>,
    },
    added: { addLight: (isRgb = false) => (isRgb ? 'light_rgb' : 'light') },
  }),
  kindRow({
    kind: 'light-presets',
    key: 'light_presets',
    isList: true,
    template: newLightPreset,
    changes: {
      updateLightPreset: updater('light_presets', mergeAt) as Change<[index: number, partial: Partial<LightPreset>]>,
      addLightPreset: updater('light_presets', appendOf(newLightPreset)) as Change<[]>,
      deleteLightPreset: updater('light_presets', removeAt) as Change<[index: number]>,
    },
    added: { addLightPreset: () => 'light_preset' },
  }),
  kindRow({
    kind: 'blinds',
    key: 'blinds',
    isList: true,
    template: newBlind,
    changes: {
      updateBlind: updater('blinds', mergeAt) as Change<[index: number, partial: Partial<Blind>]>,
      updateBlindCommand: updater('blinds', joinAt('digital')) as Change<
        [index: number, key: string, value: JoinNumber]
      >,
      addBlind: updater('blinds', appendOf(newBlind)) as Change<[]>,
      deleteBlind: updater('blinds', removeAt) as Change<[index: number]>,
    },
    added: { addBlind: () => 'blind' },
  }),
  kindRow({
    kind: 'audio',
    key: 'audio_zones',
    isList: true,
    template: newAudioZone,
    changes: {
      updateAudioZone: updater('audio_zones', mergeAt) as Change<[index: number, partial: Partial<AudioZone>]>,
      updateAudioCommand: groupJoin('audio_zones'),
      addAudioZone: updater('audio_zones', appendOf(newAudioZone)) as Change<[]>,
      deleteAudioZone: updater('audio_zones', removeAt) as Change<[index: number]>,
    },
    added: { addAudioZone: () => 'audio' },
  }),
  kindRow({
    kind: 'video',
    key: 'video_zones',
    isList: true,
    template: newVideoZone,
    changes: {
      updateVideoZone: updater('video_zones', mergeAt) as Change<[index: number, partial: Partial<VideoZone>]>,
      updateVideoCommand: groupJoin('video_zones'),
      addVideoZone: updater('video_zones', appendOf(newVideoZone)) as Change<[]>,
      deleteVideoZone: updater('video_zones', removeAt) as Change<[index: number]>,
      /** The id comes from the map the change is applied to, so additions in a row never collide. */
      addVideoSource: ((map, zoneId, videoIndex) => {
        const id = nextSourceId(map, zoneId, videoIndex);
        return applyDeviceChange(map, zoneId, (devices) =>
          changeSources(devices, videoIndex, (sources) => [...sources, newVideoSource(id)]),
        );
      }) as Change<[videoIndex: number]>,
      updateVideoSource: ((map, zoneId, videoIndex, sourceIndex, partial) =>
        applyDeviceChange(map, zoneId, (devices) =>
          changeSources(devices, videoIndex, (sources) => mergeAt(sources, sourceIndex, partial)),
        )) as Change<[videoIndex: number, sourceIndex: number, partial: Partial<VideoSource>]>,
      deleteVideoSource: ((map, zoneId, videoIndex, sourceIndex) =>
        applyDeviceChange(map, zoneId, (devices) =>
          changeSources(devices, videoIndex, (sources) => removeAt(sources, sourceIndex)),
        )) as Change<[videoIndex: number, sourceIndex: number]>,
    },
    // A source is part of its video zone, not a device of its own.
    added: { addVideoZone: () => 'video' },
  }),
  kindRow({
    kind: 'hvac',
    key: 'hvac',
    isList: true,
    template: newHVAC,
    changes: {
      updateHVAC: updater('hvac', mergeAt) as Change<[index: number, partial: Partial<HVACUnit>]>,
      updateHVACCommand: updater('hvac', joinAt('ushort')) as Change<[index: number, key: string, value: JoinNumber]>,
      addHVAC: updater('hvac', appendOf(newHVAC)) as Change<[]>,
      deleteHVAC: updater('hvac', removeAt) as Change<[index: number]>,
    },
    added: { addHVAC: () => 'hvac' },
  }),
  kindRow({
    kind: 'global',
    key: 'global',
    isList: false,
    changes: {
      updateGlobalCommand: ((map, zoneId, key, value) =>
        applyDeviceChange(map, zoneId, (devices) =>
          withMember(devices, 'global', setJoin(devices.global, 'digital', key, value)),
        )) as Change<[key: string, value: JoinNumber]>,
    },
  }),
] as const;

type KindRows = (typeof deviceKinds)[number];
export type DeviceKind = KindRows['kind'];

type UnionToIntersection<U> = (U extends unknown ? (u: U) => void : never) extends (i: infer I) => void ? I : never;

/** The operations of one kind, as pure changes of the loaded zones map. */
export type KindChanges<K extends DeviceKind> = Extract<KindRows, { kind: K }>['changes'];

/** Every kind's operations as pure functions of the loaded zones map. */
export type DeviceChanges = UnionToIntersection<KindRows['changes']>;

export const deviceChanges = Object.assign({}, ...deviceKinds.map((row) => row.changes)) as DeviceChanges;

/** The store-bound operations: the same arguments without the map, and no result. */
export type DeviceMutations = {
  [K in keyof DeviceChanges]: DeviceChanges[K] extends (map: ReadonlyLoadedZones, ...args: infer A) => LoadedZonesMap
    ? (...args: A) => void
    : never;
};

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
  const run = (change: (map: ReadonlyLoadedZones) => LoadedZonesMap, added?: DeviceType): void => {
    setLoadedZones((latest) => {
      const next = change(latest);
      setAllErrors(collectIssues(next));
      return next;
    });
    setHasUnsavedChanges(true);
    if (added !== undefined) trackDeviceAdded(added);
  };
  const ops: Record<string, (zoneId: number, ...args: unknown[]) => void> = {};
  for (const row of deviceKinds) {
    const added = (row as { added?: Record<string, (...args: unknown[]) => DeviceType> }).added ?? {};
    for (const [name, change] of Object.entries(row.changes as Record<string, Change<unknown[]>>)) {
      const reported = added[name];
      ops[name] = (zoneId, ...args) => run((m) => change(m, zoneId, ...args), reported?.(...args));
    }
  }
  return ops as DeviceMutations;
}
