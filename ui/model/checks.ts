// The pieces every validation rule is made of: what counts as missing, how a device is labelled
// in a path, and how an issue is written. Each rule reads what a file can hold; on the shapes
// that cannot be read (see ZoneShapeError) validation gives up instead of returning a list.

import type { JoinGroupName, Severity, ValidationIssue } from './records';
import { anyMember } from './shape';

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

export type Issues = ValidationIssue[];

/** Appends the issues of the record at `index` of its list to `list`. */
export type RecordCheck = (
  zoneName: string,
  zoneFilename: string,
  record: unknown,
  index: number,
  list: Issues,
) => void;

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

export function idMissing(value: unknown): boolean {
  return value === undefined || value === null;
}

/**
 * A text's state for the rules: 0 when not set or only blanks, 1 when it holds more, -1 when it
 * is set but no text (which cannot be read). Callers name the place only when they throw.
 */
export function textState(value: unknown): number {
  if (!value) return 0;
  if (typeof value === 'string') return value.trim() === '' ? 0 : 1;
  return -1;
}

/** Throws on a set value that is not a text. */
export function textMissing(value: unknown, where: string): boolean {
  const state = textState(value);
  if (state < 0) throw new ZoneShapeError(`${where} is not a text`);
  return state === 0;
}

/** Paths must stay texts even for a zone entry whose name is not one. */
export function zoneLabel(zoneName: unknown): string {
  if (typeof zoneName === 'string') return zoneName;
  if (zoneName === null || zoneName === undefined) return '';
  if (typeof zoneName === 'object') return JSON.stringify(zoneName);
  return String(zoneName);
}

/**
 * `value > 0` as the engine compares. An object whose members "toString" and "valueOf" are
 * no functions has no number form (the comparison throws a TypeError): it cannot be read.
 */
export function isPositive(value: unknown, where: string): boolean {
  try {
    return (value as number) > 0;
  } catch {
    throw new ZoneShapeError(`${where} has no number form`);
  }
}

/** The record at `index` of the list at `place` (`lights`, `video_zones[0].sources`) must be set. */
export function requireRecord(record: unknown, place: string, index: number): void {
  if (record === null || record === undefined) throw new ZoneShapeError(`${place}[${index}] is null`);
}

/** A device's label: its name when set (blanks included), else the fallback word and #n. */
export function deviceLabel(
  record: unknown,
  fallback: string,
  place: string,
  index: number,
): { label: string; nameMissing: boolean } {
  const name = anyMember(record, 'name');
  const state = textState(name);
  if (state < 0) throw new ZoneShapeError(`${place}[${index}].name is not a text`);
  return { label: name ? (name as string) : `${fallback} #${index + 1}`, nameMissing: state === 0 };
}

export function issue(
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

/** One join that must be assigned: `commands[group][key]`. Its issue's field is the key. */
export interface JoinRule {
  readonly group: JoinGroupName;
  readonly key: string;
  /** What follows the record's id prefix in the issue's id. */
  readonly id: string;
  readonly severity: Severity;
  readonly message: string;
}

/** The usual join rule: its id is the key, its message names the key. */
export function crestronJoin(group: JoinGroupName, key: string, severity: Severity, id: string = key): JoinRule {
  return { group, key, id, severity, message: `ID Crestron '${key}' manquant` };
}

/** The issues of `rules`, in their order, for one record whose ids begin with `id`. */
export function checkJoins(
  list: Issues,
  record: unknown,
  rules: readonly JoinRule[],
  id: string,
  path: string,
  zoneFilename: string,
): void {
  const commands = anyMember(record, 'commands');
  // Rules of one group follow one another: each group is read once.
  let groupName: string | undefined;
  let group: unknown;
  for (const rule of rules) {
    if (rule.group !== groupName) {
      groupName = rule.group;
      group = anyMember(commands, groupName);
    }
    if (isJoinMissing(anyMember(group, rule.key))) {
      issue(list, id + rule.id, path, rule.key, rule.message, rule.severity, zoneFilename);
    }
  }
}
