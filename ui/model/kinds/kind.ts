// What the model knows of a device kind, and the pieces the kinds' rules and changes share.
//
// A kind's changes work on the zone's devices object: they replace the path that changes (list,
// record, commands, group) and share everything else. A value that should be a list or an
// object but holds something else (a hand-edited file) is treated as empty, so it is replaced
// instead of being spread into garbage.

import {
  checkJoins,
  deviceLabel,
  issue,
  requireRecord,
  zoneLabel,
  type Issues,
  type JoinRule,
  type RecordCheck,
} from '../checks';
import { withMember, withMembers } from '../json';
import type { DeviceType, JoinNumber, ZoneDevices } from '../records';
import { asList, asObject, type JsonObject } from '../shape';

/** One change of the zone's devices, with the arguments its operation takes after the zone. */
export type DevicesChange<A extends unknown[]> = (devices: ZoneDevices, ...args: A) => ZoneDevices;

type Changes = Record<string, DevicesChange<never[]>>;

/**
 * A kind's rules beyond its join table, for the record at `index` of its list: `id` and `path`
 * are those of its issues.
 */
export type ExtraRules = (
  list: Issues,
  record: unknown,
  index: number,
  id: string,
  path: string,
  zoneFilename: string,
) => void;

interface KindBase {
  /** The selection type that shows the kind's panel. */
  readonly kind: string;
  /** Its member of the zone's devices. */
  readonly key: keyof ZoneDevices & string;
  /** The word after the zone's file name in the ids of its issues. */
  readonly issueKind: string;
  /** The word after the zone's name in the paths of its issues. */
  readonly category: string;
  /** The joins every record must have, in checking order. */
  readonly joins: readonly JoinRule[];
  /** Its changes, named as the store's operations. */
  readonly changes: Changes;
  /** The usage event each addition reports, from the addition's arguments. */
  readonly added: Readonly<Record<string, (...args: never[]) => DeviceType>>;
}

/** A kind kept as a list of records, each with a name. */
export interface ListKind extends KindBase {
  readonly isList: true;
  /** A record's label when it has no name, followed by " #" and its position. */
  readonly fallbackLabel: string;
  /** The message of a record without a name. */
  readonly nameMissing: string;
  /** Checked after the join table. */
  readonly extra: ExtraRules | null;
  /** The record an addition appends (the plain one where there are two). */
  readonly template: () => unknown;
}

/** A kind kept as one object of the zone's devices. */
export interface SingleKind extends KindBase {
  readonly isList: false;
}

export const listKind = <const T extends ListKind>(row: T): T => row;
export const singleKind = <const T extends SingleKind>(row: T): T => row;

/**
 * The check of one record of a list kind, its issues in the kind's rule order. The kind's words
 * in paths and ids are joined once here, not for every record.
 */
export function recordCheck(kind: ListKind): RecordCheck {
  const { key, fallbackLabel, nameMissing: nameMessage, joins, extra } = kind;
  const pathWord = ` > ${kind.category} > `;
  const idWord = `-${kind.issueKind}-`;
  return (zoneName, zoneFilename, record, index, list) => {
    requireRecord(record, key, index);
    const { label, nameMissing } = deviceLabel(record, fallbackLabel, key, index);
    const path = zoneLabel(zoneName) + pathWord + label;
    const id = `${zoneFilename}${idWord}${index}-`;
    if (nameMissing) issue(list, id + 'name', path, 'name', nameMessage, 'warning', zoneFilename);
    checkJoins(list, record, joins, id, path, zoneFilename);
    if (extra !== null) extra(list, record, index, id, path, zoneFilename);
  };
}

// List and record edits. A position outside the list matches nothing, but the list is still
// copied: the caller's change always yields a new list.

export function inRange(list: readonly unknown[], index: number): boolean {
  return Number.isInteger(index) && index >= 0 && index < list.length;
}

export function replaceAt(list: readonly unknown[], index: number, change: (item: unknown) => unknown): unknown[] {
  const copy = list.slice();
  if (inRange(list, index)) copy[index] = change(list[index]);
  return copy;
}

export function removeAt(list: readonly unknown[], index: number): unknown[] {
  if (!inRange(list, index)) return list.slice();
  const copy = list.slice();
  copy.splice(index, 1);
  return copy;
}

/** The devices with the list at `key` replaced by change(list). */
export function changeList(
  devices: ZoneDevices,
  key: keyof ZoneDevices & string,
  change: (list: readonly unknown[]) => unknown[],
): ZoneDevices {
  return withMember(devices, key, change(asList(devices[key])));
}

/** The record with the members of `partial` set, each in its place or at the end. */
export function merge(record: unknown, partial: object): JsonObject {
  return withMembers(asObject(record) ?? {}, partial);
}

/** record.commands[group][key] = value, creating what is missing at the end of its parent. */
export function setJoin(record: unknown, group: string, key: string, value: JoinNumber): JsonObject {
  const base = asObject(record) ?? {};
  const commands = asObject(base.commands) ?? {};
  const joins = asObject(commands[group]) ?? {};
  return withMember(base, 'commands', withMember(commands, group, withMember(joins, key, value)));
}

export const mergeAt = (list: readonly unknown[], index: number, partial: object): unknown[] =>
  replaceAt(list, index, (record) => merge(record, partial));

export const setJoinAt = (
  list: readonly unknown[],
  index: number,
  group: string,
  key: string,
  value: JoinNumber,
): unknown[] => replaceAt(list, index, (record) => setJoin(record, group, key, value));

export const append = (list: readonly unknown[], record: unknown): unknown[] => [...list, record];
