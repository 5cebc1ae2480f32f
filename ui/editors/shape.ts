// Readers of the zone data for the panels: a zone file that validation accepts may still hold
// null, false, 0 or "" where a list or an object is expected, and list elements of any type.
// The panels read through these (and the model's asObject, asList, member: a list is no record
// there) so that such files show as empty instead of crashing the window.
import { asList, asObject, member } from '../model';
import type { JsonObject } from '../model';

export { asList, asObject, member };
export type { JsonObject };

/** The text a text field shows: only texts are shown, anything else reads as empty. */
export function fieldText(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

/** The join stored at commands.group.key, undefined when any level is absent or not an object. */
export function joinAt(record: unknown, group: string, key: string): unknown {
  return asObject(asObject(member(record, 'commands'))?.[group])?.[key];
}

/** The devices object of a loaded zone, or undefined when the zone has no readable data. */
export function devicesOf(data: unknown): JsonObject | undefined {
  return asObject(asObject(data)?.['devices']);
}

/** A list of the zone's devices; absent, null, false, 0, "" and non-lists read as empty. */
export function deviceList(data: unknown, key: string): readonly unknown[] {
  return asList(devicesOf(data)?.[key]);
}
