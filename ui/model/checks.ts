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

/** Throws on a set value that is not a text. */
export function textMissing(value: unknown, where: string): boolean {
  if (!value) return true;
  if (typeof value === 'string') return value.trim() === '';
  throw new ZoneShapeError(`${where} is not a text`);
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

export function requireRecord(record: unknown, where: string): void {
  if (record === null || record === undefined) throw new ZoneShapeError(`${where} is null`);
}

/** A device's label: its name when set (blanks included), else the fallback word and #n. */
export function deviceLabel(
  record: unknown,
  fallback: string,
  index: number,
  where: string,
): { label: string; nameMissing: boolean } {
  const name = anyMember(record, 'name');
  const nameMissing = textMissing(name, `${where}.name`);
  return { label: name ? (name as string) : `${fallback} #${index + 1}`, nameMissing };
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
  for (const rule of rules) {
    if (isJoinMissing(anyMember(anyMember(commands, rule.group), rule.key))) {
      issue(list, id + rule.id, path, rule.key, rule.message, rule.severity, zoneFilename);
    }
  }
}
