// Validation of one zone file. Pure: reads its arguments, returns a new list at each call.
// The data may be anything a file can hold; on the shapes that cannot be read (see
// ZoneShapeError) validation gives up instead of returning a list.
//
// Zone data is never changed in place: an edit replaces the records on its path and shares the
// others. The records that an edited list shares with the list before at the same places get
// the issue objects they had, taken over in whole runs: a keystroke builds only the edited
// record's issues, an added record only its own, and views memoised by issue object draw only
// those again.

import { sharedEnds } from './lists';
import type { IssueCounts, Severity, ValidationIssue } from './records';

/**
 * Thrown by validateZone when the zone data has a shape that cannot be read. The project
 * store records such a file as not loaded, like a file that is not valid JSON.
 */
export class ZoneShapeError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'ZoneShapeError';
  }
}

type Issues = ValidationIssue[];

function member(value: unknown, key: string): unknown {
  return typeof value === 'object' && value !== null ? (value as Record<string, unknown>)[key] : undefined;
}

/** Absent, null, false, 0, NaN and the empty text are not set. */
function isSet(value: unknown): boolean {
  return !!value;
}

/** What validation counts as a missing join: absent, null, false, "" or NaN. */
export function isJoinMissing(value: unknown): boolean {
  return (
    value === undefined ||
    value === null ||
    value === false ||
    value === '' ||
    (typeof value === 'number' && Number.isNaN(value))
  );
}

function idMissing(value: unknown): boolean {
  return value === undefined || value === null;
}

/** Throws on a set value that is not a text. */
function textMissing(value: unknown, where: string): boolean {
  if (!value) return true;
  if (typeof value === 'string') return value.trim() === '';
  throw new ZoneShapeError(`${where} is not a text`);
}

function joinOf(record: unknown, group: string, key: string): unknown {
  return member(member(member(record, 'commands'), group), key);
}

/** Paths must stay texts even for a zone entry whose name is not one. */
function zoneLabel(zoneName: unknown): string {
  if (typeof zoneName === 'string') return zoneName;
  if (zoneName === null || zoneName === undefined) return '';
  if (typeof zoneName === 'object') return JSON.stringify(zoneName);
  return String(zoneName);
}

/**
 * `value > 0` as the engine compares. An object whose members "toString" and "valueOf" are
 * no functions has no number form (the comparison throws a TypeError): it cannot be read.
 */
function isPositive(value: unknown, where: string): boolean {
  try {
    return (value as number) > 0;
  } catch {
    throw new ZoneShapeError(`${where} has no number form`);
  }
}

function requireRecord(record: unknown, where: string): void {
  if (record === null || record === undefined) throw new ZoneShapeError(`${where} is null`);
}

/** A device's label: its name when set (blanks included), else the fallback word and #n. */
function deviceLabel(
  record: unknown,
  fallback: string,
  index: number,
  where: string,
): { label: string; nameMissing: boolean } {
  const name = member(record, 'name');
  const nameMissing = textMissing(name, `${where}.name`);
  return { label: name ? (name as string) : `${fallback} #${index + 1}`, nameMissing };
}

function issue(
  list: Issues,
  id: string,
  path: string,
  field: string,
  message: string,
  severity: Severity,
  zoneFilename: string,
): void {
  list.push({ id, path, field, message, severity, zoneFilename });
}

export function isWebSocketUrl(text: string): boolean {
  return text.startsWith('ws://') || text.startsWith('wss://');
}

export function validateZoneFields(zoneName: string, zoneFilename: string, data: unknown, list: Issues): void {
  if (data === null || data === undefined) throw new ZoneShapeError('zone data is null');
  const path = zoneLabel(zoneName);
  const id = `${zoneFilename}-`;
  if (textMissing(member(data, 'room_name'), 'room_name')) {
    issue(list, id + 'room_name', path, 'room_name', 'Nom de la pièce manquant', 'error', zoneFilename);
  }
  const wsUrl = member(data, 'ws_url');
  if (textMissing(wsUrl, 'ws_url')) {
    issue(list, id + 'ws_url', path, 'ws_url', 'URL WebSocket manquante', 'error', zoneFilename);
  } else if (!isWebSocketUrl(wsUrl as string)) {
    issue(
      list,
      id + 'ws_url-invalid',
      path,
      'ws_url',
      'URL WebSocket invalide (doit commencer par ws:// ou wss://)',
      'warning',
      zoneFilename,
    );
  }
  if (idMissing(member(data, 'zone_id'))) {
    issue(list, id + 'zone_id', path, 'zone_id', 'ID de zone manquant', 'error', zoneFilename);
  }
}

/** One join rule: the issue's field is the key, its message names the key. */
function checkJoin(
  list: Issues,
  record: unknown,
  group: string,
  key: string,
  id: string,
  path: string,
  message: string,
  severity: Severity,
  zoneFilename: string,
): void {
  if (isJoinMissing(joinOf(record, group, key))) issue(list, id, path, key, message, severity, zoneFilename);
}

const crestronMissing = (key: string): string => `ID Crestron '${key}' manquant`;

export function validateLight(
  zoneName: string,
  zoneFilename: string,
  light: unknown,
  index: number,
  list: Issues,
): void {
  requireRecord(light, `lights[${index}]`);
  const { label, nameMissing } = deviceLabel(light, 'Lumière', index, `lights[${index}]`);
  const path = `${zoneLabel(zoneName)} > Lights > ${label}`;
  const id = `${zoneFilename}-light-${index}-`;
  if (nameMissing) issue(list, id + 'name', path, 'name', 'Nom manquant', 'warning', zoneFilename);
  checkJoin(
    list,
    light,
    'digital',
    'power_on',
    id + 'power_on',
    path,
    crestronMissing('power_on'),
    'error',
    zoneFilename,
  );
  checkJoin(
    list,
    light,
    'digital',
    'power_off',
    id + 'power_off',
    path,
    crestronMissing('power_off'),
    'error',
    zoneFilename,
  );
  checkJoin(
    list,
    light,
    'ushort',
    'intensity',
    id + 'intensity',
    path,
    crestronMissing('intensity'),
    'warning',
    zoneFilename,
  );
  if (isSet(member(light, 'is_rgb'))) {
    for (const colour of ['red', 'green', 'blue']) {
      checkJoin(
        list,
        light,
        'ushort',
        colour,
        id + colour,
        path,
        `Lumière RGB : ID '${colour}' manquant`,
        'error',
        zoneFilename,
      );
    }
  }
}

export function validateBlind(
  zoneName: string,
  zoneFilename: string,
  blind: unknown,
  index: number,
  list: Issues,
): void {
  requireRecord(blind, `blinds[${index}]`);
  const { label, nameMissing } = deviceLabel(blind, 'Store', index, `blinds[${index}]`);
  const path = `${zoneLabel(zoneName)} > Blinds > ${label}`;
  const id = `${zoneFilename}-blind-${index}-`;
  if (nameMissing) issue(list, id + 'name', path, 'name', 'Nom manquant', 'warning', zoneFilename);
  for (const key of ['up', 'stop', 'down']) {
    checkJoin(list, blind, 'digital', key, id + key, path, crestronMissing(key), 'error', zoneFilename);
  }
}

export function validateAudioZone(
  zoneName: string,
  zoneFilename: string,
  audioZone: unknown,
  index: number,
  list: Issues,
): void {
  requireRecord(audioZone, `audio_zones[${index}]`);
  const { label, nameMissing } = deviceLabel(audioZone, 'Audio', index, `audio_zones[${index}]`);
  const path = `${zoneLabel(zoneName)} > Audio > ${label}`;
  const id = `${zoneFilename}-audio-${index}-`;
  if (nameMissing) issue(list, id + 'name', path, 'name', 'Nom manquant', 'warning', zoneFilename);
  checkJoin(list, audioZone, 'ushort', 'volume', id + 'volume', path, crestronMissing('volume'), 'error', zoneFilename);
}

export function validateVideoZone(
  zoneName: string,
  zoneFilename: string,
  videoZone: unknown,
  index: number,
  list: Issues,
): void {
  const where = `video_zones[${index}]`;
  requireRecord(videoZone, where);
  const { label, nameMissing } = deviceLabel(videoZone, 'Video', index, where);
  const path = `${zoneLabel(zoneName)} > Video > ${label}`;
  const id = `${zoneFilename}-video-${index}-`;
  if (nameMissing) issue(list, id + 'name', path, 'name', 'Nom manquant', 'warning', zoneFilename);
  checkJoin(
    list,
    videoZone,
    'ushort',
    'source_select',
    id + 'source_select',
    path,
    crestronMissing('source_select'),
    'error',
    zoneFilename,
  );
  const sources = member(videoZone, 'sources');
  if (!isSet(sources)) return;
  if (Array.isArray(sources)) {
    for (let i = 0; i < sources.length; i++) {
      validateVideoSource(zoneName, zoneFilename, label, sources[i], i, index, list);
    }
  } else {
    // Something list-like that is no list cannot be walked; anything else is passed over.
    const length = typeof sources === 'string' ? sources.length : member(sources, 'length');
    if (isPositive(length, `${where}.sources.length`)) throw new ZoneShapeError(`${where}.sources is not a list`);
  }
}

export function validateVideoSource(
  zoneName: string,
  zoneFilename: string,
  videoLabel: string,
  source: unknown,
  sourceIndex: number,
  videoIndex: number,
  list: Issues,
): void {
  const where = `video_zones[${videoIndex}].sources[${sourceIndex}]`;
  requireRecord(source, where);
  const { label, nameMissing } = deviceLabel(source, 'Source', sourceIndex, where);
  const path = `${zoneLabel(zoneName)} > Video > ${videoLabel} > ${label}`;
  const id = `${zoneFilename}-video-${videoIndex}-source-${sourceIndex}-`;
  if (idMissing(member(source, 'id')))
    issue(list, id + 'id', path, 'id', 'ID de source manquant', 'error', zoneFilename);
  if (nameMissing) issue(list, id + 'name', path, 'name', 'Nom de source manquant', 'warning', zoneFilename);
}

export function validateHVAC(zoneName: string, zoneFilename: string, unit: unknown, index: number, list: Issues): void {
  requireRecord(unit, `hvac[${index}]`);
  const { label, nameMissing } = deviceLabel(unit, 'HVAC', index, `hvac[${index}]`);
  const path = `${zoneLabel(zoneName)} > HVAC > ${label}`;
  const id = `${zoneFilename}-hvac-${index}-`;
  if (nameMissing) issue(list, id + 'name', path, 'name', 'Nom manquant', 'warning', zoneFilename);
  checkJoin(
    list,
    unit,
    'ushort',
    'setpoint_temperature',
    id + 'setpoint',
    path,
    crestronMissing('setpoint_temperature'),
    'error',
    zoneFilename,
  );
}

export function validateLightPreset(
  zoneName: string,
  zoneFilename: string,
  preset: unknown,
  index: number,
  list: Issues,
): void {
  const where = `light_presets[${index}]`;
  requireRecord(preset, where);
  const { label, nameMissing } = deviceLabel(preset, 'Preset', index, where);
  const iconMissing = textMissing(member(preset, 'icon'), `${where}.icon`);
  const path = `${zoneLabel(zoneName)} > Presets > ${label}`;
  const id = `${zoneFilename}-preset-${index}-`;
  if (nameMissing) issue(list, id + 'name', path, 'name', 'Nom du preset manquant', 'warning', zoneFilename);
  if (idMissing(member(preset, 'join_id'))) {
    issue(list, id + 'join_id', path, 'join_id', crestronMissing('join_id'), 'error', zoneFilename);
  }
  if (iconMissing) issue(list, id + 'icon', path, 'icon', 'Icône SF Symbol manquante', 'warning', zoneFilename);
}

export function validateGlobal(zoneName: string, zoneFilename: string, global: unknown, list: Issues): void {
  const path = `${zoneLabel(zoneName)} > Global`;
  const id = `${zoneFilename}-global-`;
  checkJoin(
    list,
    global,
    'digital',
    'power_on',
    id + 'power_on',
    path,
    "ID Crestron 'power_on' global manquant",
    'warning',
    zoneFilename,
  );
  checkJoin(
    list,
    global,
    'digital',
    'power_off',
    id + 'power_off',
    path,
    "ID Crestron 'power_off' global manquant",
    'warning',
    zoneFilename,
  );
}

type RecordCheck = (zoneName: string, zoneFilename: string, record: unknown, index: number, list: Issues) => void;

// Checking order; presets come after HVAC although they are the second list of the file.
const DEVICE_LISTS: ReadonlyArray<readonly [string, RecordCheck]> = [
  ['lights', validateLight],
  ['blinds', validateBlind],
  ['audio_zones', validateAudioZone],
  ['video_zones', validateVideoZone],
  ['hvac', validateHVAC],
  ['light_presets', validateLightPreset],
];

/** One device list's issues, with where each record's issues end, for the next edit to reuse. */
interface ListRun {
  check: RecordCheck;
  zoneName: unknown;
  zoneFilename: unknown;
  records: readonly unknown[];
  /** ends[i]: the end of records[i]'s issues in `issues`. */
  ends: Int32Array;
  issues: ValidationIssue[];
}

// Weak: a list's issues go with the list. Keyed by the list alone; the rest must match as well.
const listRuns = new WeakMap<readonly unknown[], ListRun>();

function freshRun(check: RecordCheck, zoneName: string, zoneFilename: string, records: readonly unknown[]): ListRun {
  const issues: Issues = [];
  const ends = new Int32Array(records.length);
  for (let i = 0; i < records.length; i++) {
    check(zoneName, zoneFilename, records[i], i, issues);
    ends[i] = issues.length;
  }
  return { check, zoneName, zoneFilename, records, ends, issues };
}

/**
 * The run of a list that an edit made from `before`'s list: the records it shares with it at
 * the same places, before and after the edited ones, keep their issue objects. Records that an
 * addition or a removal moved are checked again, as their ids hold their places: building
 * their issues afresh costs no more than copying them with new ids.
 */
function editedRun(before: ListRun, records: readonly unknown[]): ListRun {
  const prepared = removals.get(before);
  if (prepared !== undefined && isRemoval(before.records, records, prepared.index)) {
    return { ...prepared.run, records };
  }
  const { check, zoneName, zoneFilename } = before;
  const shared = sharedEnds(before.records, records);
  const head = shared.head;
  // After an addition or a removal the records at the end sit at other places.
  const tail = before.records.length === records.length ? shared.tail : 0;
  const headEnd = head > 0 ? before.ends[head - 1]! : 0;
  const issues = before.issues.slice(0, headEnd);
  const ends = new Int32Array(records.length);
  ends.set(before.ends.subarray(0, head));
  const middleEnd = records.length - tail;
  for (let i = head; i < middleEnd; i++) {
    check(zoneName as string, zoneFilename as string, records[i], i, issues);
    ends[i] = issues.length;
  }
  if (tail === 0) return { check, zoneName, zoneFilename, records, ends, issues };
  const tailStart = middleEnd > 0 ? before.ends[middleEnd - 1]! : 0;
  const shift = issues.length - tailStart;
  for (let i = middleEnd; i < records.length; i++) ends[i] = before.ends[i]! + shift;
  return { check, zoneName, zoneFilename, records, ends, issues: issues.concat(before.issues.slice(tailStart)) };
}

// A removal that the user is being asked to confirm, validated ahead (see prepareRemoval), by
// the run it was made from: a list validated again under another zone name has a run of its own.
const removals = new WeakMap<ListRun, { index: number; run: ListRun }>();

/** Whether `after` is `before` without the element at `index`, element for element. */
function isRemoval(before: readonly unknown[], after: readonly unknown[], index: number): boolean {
  if (after.length !== before.length - 1) return false;
  for (let i = 0; i < after.length; i++) if (after[i] !== before[i < index ? i : i + 1]) return false;
  return true;
}

/**
 * Validates ahead the list that removing the record at `index` of the device list `key` would
 * leave, for a removal the user is about to confirm. Every record after it moves, and their
 * issues, which hold their places, are built again: done here, in a quiet moment, the removal
 * itself takes them over. Only saves work: validateZone gives the same issues either way.
 */
export function prepareRemoval(zoneName: string, zoneFilename: string, data: unknown, key: string, index: number) {
  const check = DEVICE_LISTS.find(([list]) => list === key)?.[1];
  const records = member(member(data, 'devices'), key);
  if (check === undefined || !Array.isArray(records) || !Number.isInteger(index)) return;
  if (index < 0 || index >= records.length) return;
  const run = listRuns.get(records);
  if (run === undefined || run.check !== check || removals.get(run)?.index === index) return;
  if (!Object.is(run.zoneName, zoneName) || !Object.is(run.zoneFilename, zoneFilename)) return;
  const left = records.slice(0, index).concat(records.slice(index + 1));
  removals.set(run, { index, run: editedRun(run, left) });
}

function checkList(
  check: RecordCheck,
  zoneName: string,
  zoneFilename: string,
  records: readonly unknown[],
  previous: unknown,
): ValidationIssue[] {
  const matches = (run: ListRun | undefined): run is ListRun =>
    run !== undefined &&
    run.check === check &&
    Object.is(run.zoneName, zoneName) &&
    Object.is(run.zoneFilename, zoneFilename);
  const same = listRuns.get(records);
  if (matches(same)) return same.issues;
  const before = Array.isArray(previous) ? listRuns.get(previous) : undefined;
  const run = matches(before) ? editedRun(before, records) : freshRun(check, zoneName, zoneFilename, records);
  listRuns.set(records, run);
  return run.issues;
}

/**
 * The issues of one zone file, in display order. zoneName and zoneFilename are the zone
 * entry's `name` and `filename`. Throws ZoneShapeError on a shape that cannot be read.
 * `previous`, the data this one was edited from, only saves work: the issues of the records
 * both share at the same places are taken over.
 */
export function validateZone(
  zoneName: string,
  zoneFilename: string,
  data: unknown,
  previous?: unknown,
): ValidationIssue[] {
  const list: Issues = [];
  validateZoneFields(zoneName, zoneFilename, data, list);
  const devices = member(data, 'devices');
  if (!isSet(devices)) return list;
  const previousDevices = member(previous, 'devices');
  const runs: ValidationIssue[][] = [];
  for (const [key, check] of DEVICE_LISTS) {
    const records = member(devices, key);
    if (!isSet(records)) continue;
    if (!Array.isArray(records)) throw new ZoneShapeError(`devices.${key} is not a list`);
    runs.push(checkList(check, zoneName, zoneFilename, records, member(previousDevices, key)));
  }
  const global: Issues = [];
  const globalValue = member(devices, 'global');
  if (isSet(globalValue)) validateGlobal(zoneName, zoneFilename, globalValue, global);
  // One concat copies the runs whole; pushing thousands of issues one by one is far slower.
  return list.concat(...runs, global);
}

export function countIssues(issues: readonly ValidationIssue[]): IssueCounts {
  let errors = 0;
  let warnings = 0;
  for (const { severity } of issues) {
    if (severity === 'error') errors++;
    else if (severity === 'warning') warnings++;
  }
  return { errors, warnings };
}
