// Validation of one zone file. Pure: reads its arguments, returns a new list at each call.
// The data may be anything a file can hold; on the shapes that cannot be read (see
// ZoneShapeError) validation gives up instead of returning a list.
//
// The rules of each device kind are its module's (kinds/): its join table and its own extra
// rules. A device list's issues are taken over from the list it was edited from (see
// validationRuns.ts).

import {
  checkJoins,
  idMissing,
  issue,
  textMissing,
  zoneLabel,
  ZoneShapeError,
  type Issues,
  type RecordCheck,
} from './checks';
import { recordCheck } from './kinds/kind';
import { checkedLists, checkedSingles, type ListKind } from './kinds';
import type { IssueCounts, ValidationIssue } from './records';
import { anyMember, isSet } from './shape';
import { checkList, prepareListRemoval } from './validationRuns';

export { ZoneShapeError, isJoinMissing } from './checks';

export function isWebSocketUrl(text: string): boolean {
  return text.startsWith('ws://') || text.startsWith('wss://');
}

export function validateZoneFields(zoneName: string, zoneFilename: string, data: unknown, list: Issues): void {
  if (data === null || data === undefined) throw new ZoneShapeError('zone data is null');
  const path = zoneLabel(zoneName);
  const id = `${zoneFilename}-`;
  if (textMissing(anyMember(data, 'room_name'), 'room_name')) {
    issue(list, id + 'room_name', path, 'room_name', 'Nom de la pièce manquant', 'error', zoneFilename);
  }
  const wsUrl = anyMember(data, 'ws_url');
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
  if (idMissing(anyMember(data, 'zone_id'))) {
    issue(list, id + 'zone_id', path, 'zone_id', 'ID de zone manquant', 'error', zoneFilename);
  }
}

// One check per list kind, made once: a list's kept issues are those of the same check.
const checkOf = new Map<ListKind, RecordCheck>(checkedLists.map((kind) => [kind, recordCheck(kind)]));
const LIST_CHECKS: ReadonlyArray<readonly [string, RecordCheck]> = checkedLists.map((kind) => [
  kind.key,
  checkOf.get(kind)!,
]);

/**
 * The issues of the record at `index` of a list kind, appended to `list`, as validateZone
 * gives them for that place.
 */
export function validateDevice(
  kind: ListKind,
  zoneName: string,
  zoneFilename: string,
  record: unknown,
  index: number,
  list: Issues,
): void {
  let check = checkOf.get(kind);
  if (check === undefined) checkOf.set(kind, (check = recordCheck(kind)));
  check(zoneName, zoneFilename, record, index, list);
}

/**
 * Validates ahead the list that removing the record at `index` of the device list `key` would
 * leave, for a removal the user is about to confirm, so that the removal itself takes its issues
 * over. Only saves work: validateZone gives the same issues either way.
 */
export function prepareRemoval(zoneName: string, zoneFilename: string, data: unknown, key: string, index: number) {
  const check = LIST_CHECKS.find(([list]) => list === key)?.[1];
  const records = anyMember(anyMember(data, 'devices'), key);
  if (check === undefined || !Array.isArray(records)) return;
  prepareListRemoval(check, zoneName, zoneFilename, records, index);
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
  const devices = anyMember(data, 'devices');
  if (!isSet(devices)) return list;
  const previousDevices = anyMember(previous, 'devices');
  const runs: ValidationIssue[][] = [];
  for (const [key, check] of LIST_CHECKS) {
    const records = anyMember(devices, key);
    if (!isSet(records)) continue;
    if (!Array.isArray(records)) throw new ZoneShapeError(`devices.${key} is not a list`);
    runs.push(checkList(check, zoneName, zoneFilename, records, anyMember(previousDevices, key)));
  }
  const singles: Issues = [];
  for (const kind of checkedSingles) {
    const record = anyMember(devices, kind.key);
    if (!isSet(record)) continue;
    const id = `${zoneFilename}-${kind.issueKind}-`;
    checkJoins(singles, record, kind.joins, id, `${zoneLabel(zoneName)} > ${kind.category}`, zoneFilename);
  }
  // One concat copies the runs whole; pushing thousands of issues one by one is far slower.
  return list.concat(...runs, singles);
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
