/**
 * React keys for lists whose ids can repeat (hand-edited files): the id plus its occurrence
 * count, so duplicates never collide and an insertion elsewhere does not remount the others.
 */
export function occurrenceKeys<T>(items: readonly T[], idOf: (item: T) => unknown): string[] {
  const seen = new Map<string, number>();
  return items.map((item) => {
    let id: string;
    try {
      id = typeof idOf(item) + ':' + String(idOf(item));
    } catch {
      id = 'unreadable';
    }
    const n = seen.get(id) ?? 0;
    seen.set(id, n + 1);
    return `${id}#${n}`;
  });
}
