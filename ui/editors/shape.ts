// Defensive readers: a zone file that validation accepts may still hold null, false, 0 or ""
// where a list or an object is expected, and list elements of any type. The panels read
// through these so that such files show as empty instead of crashing the window.

export type JsonObject = Record<string, unknown>;

export function asObject(value: unknown): JsonObject | undefined {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as JsonObject) : undefined;
}

const EMPTY: readonly unknown[] = Object.freeze([]);

export function asList(value: unknown): readonly unknown[] {
  return Array.isArray(value) ? value : EMPTY;
}

/** A member of a record that may be of any JSON type. */
export function member(record: unknown, key: string): unknown {
  return asObject(record)?.[key];
}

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
