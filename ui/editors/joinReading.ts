// Reading of typed numbers, shared by the join, preset and id fields.

/** The base-10 integer at the start of the text (digits before a point or exponent), or NaN. */
export function leadingInteger(text: string): number {
  return Number.parseInt(text, 10);
}

/** A join field: empty text gives null, anything else its leading integer (NaN when none). */
export function readJoinText(text: string): number | null {
  return text === '' ? null : leadingInteger(text);
}

/** A preset's join id: like a join, but a text without leading digits stores null, never NaN. */
export function readPresetJoinText(text: string): number | null {
  const n = readJoinText(text);
  return n === null || Number.isNaN(n) ? null : n;
}

/** Zone and source ids: empty or unreadable text gives 0. */
export function readIdText(text: string): number {
  const n = leadingInteger(text);
  return Number.isNaN(n) ? 0 : n;
}

export { isJoinMissing } from '../model';

/** The text a number field shows for a stored join: only finite numbers, 0 included. */
export function joinDisplay(value: unknown): string {
  return typeof value === 'number' && Number.isFinite(value) ? String(value) : '';
}
