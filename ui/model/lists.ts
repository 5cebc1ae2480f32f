// Lists are replaced, never changed in place: an edit of one place shares every other element
// with the list before, which lets the views and caches built on a list keep what they had.

/**
 * How many elements `before` and `after` share, as the same values, at their start (`head`) and
 * at their end (`tail`); the two runs never overlap in the shorter list.
 */
export function sharedEnds(before: readonly unknown[], after: readonly unknown[]): { head: number; tail: number } {
  const shorter = Math.min(before.length, after.length);
  let head = 0;
  while (head < shorter && before[head] === after[head]) head++;
  let tail = 0;
  while (tail < shorter - head && before[before.length - 1 - tail] === after[after.length - 1 - tail]) tail++;
  return { head, tail };
}

/** Whether `a` and `b` hold the same values in the same order. */
export function sameElements(a: readonly unknown[], b: readonly unknown[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}
