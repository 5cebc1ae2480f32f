// Counts the renders of the named components (those calling useRenderCount) that React commits
// while an action runs, for tests of memoisation.
import { listenToRenders } from '../../shared';

/** Renders committed while `action` runs, by component name; every commit of the action counts. */
export function rendersDuring(action: () => void): Map<string, number> {
  const counts = new Map<string, number>();
  const previous = listenToRenders((name) => counts.set(name, (counts.get(name) ?? 0) + 1));
  try {
    action();
  } finally {
    listenToRenders(previous);
  }
  return counts;
}
