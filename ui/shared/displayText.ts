/**
 * A file value shown as text: hand-edited files can hold any JSON where a name is expected, and
 * React must never be handed an object. Numbers as written, objects as JSON, null as nothing.
 */
export function displayText(value: unknown): string {
  if (value === null || value === undefined) return '';
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean' || typeof value === 'bigint') {
    return String(value);
  }
  try {
    return JSON.stringify(value) ?? '';
  } catch {
    return String(value);
  }
}
