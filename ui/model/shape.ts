// Readers of values that may be of any JSON type. A zone file that validation accepts may still
// hold null, false, 0 or "" where a list or an object is expected, and list elements of any
// type: what reads through these shows such a file as empty instead of failing on it.

export type JsonObject = Record<string, unknown>;

/** The value as an object with members; lists are not. */
export function asObject(value: unknown): JsonObject | undefined {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as JsonObject) : undefined;
}

const EMPTY: readonly unknown[] = Object.freeze([]);

/** The value as a list; anything else reads as one shared empty list. */
export function asList(value: unknown): readonly unknown[] {
  return Array.isArray(value) ? value : EMPTY;
}

/** A member of a record; a list has none. */
export function member(record: unknown, key: string): unknown {
  return asObject(record)?.[key];
}

/**
 * A member of any object, lists included, as `value[key]` reads it. Validation reads this way:
 * a list where a record belongs is a record without the members it checks.
 */
export function anyMember(value: unknown, key: string): unknown {
  return typeof value === 'object' && value !== null ? (value as JsonObject)[key] : undefined;
}

/** Absent, null, false, 0, NaN and the empty text are not set. */
export function isSet(value: unknown): boolean {
  return !!value;
}
