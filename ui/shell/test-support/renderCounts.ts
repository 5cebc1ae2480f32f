// Counts which components rendered in a commit by walking React's committed fiber tree, for
// tests and benchmarks of memoisation. Relies on the fiber fields React has kept for years
// (child, sibling, alternate, flags, tag, type); it is test tooling, never part of the page.

interface Fiber {
  tag: number;
  type: unknown;
  elementType: unknown;
  flags: number;
  child: Fiber | null;
  sibling: Fiber | null;
  alternate: Fiber | null;
  stateNode: unknown;
}

// A memo with its own comparison (tag 14) wraps a fiber of the inner function, which is the one
// counted; a plain memo of a function (tag 15) is a single fiber.
const componentTags = new Set([0 /* function */, 1 /* class */, 11 /* forwardRef */, 15 /* simple memo */]);
const performedWork = 1;

function nameOf(fiber: Fiber): string {
  const type = fiber.type as { displayName?: string; name?: string } | undefined;
  return type?.displayName || type?.name || 'Anonymous';
}

function hostRoot(container: Element): Fiber {
  const key = Object.keys(container).find((k) => k.startsWith('__reactContainer$'));
  if (!key) throw new Error('not a React root container');
  const created = (container as unknown as Record<string, Fiber>)[key]!;
  return (created.stateNode as { current: Fiber }).current;
}

/**
 * Components that rendered in the last commit under `container`, by name. A subtree whose
 * child list is still the previous commit's objects was skipped by React and is not walked.
 */
export function renderedInLastCommit(container: Element): Map<string, number> {
  const counts = new Map<string, number>();
  const visit = (fiber: Fiber | null) => {
    for (let node = fiber; node; node = node.sibling) {
      const previous = node.alternate;
      if (componentTags.has(node.tag) && (previous === null || (node.flags & performedWork) !== 0)) {
        const name = nameOf(node);
        counts.set(name, (counts.get(name) ?? 0) + 1);
      }
      if (previous === null || node.child !== previous.child) visit(node.child);
    }
  };
  const root = hostRoot(container);
  visit(root.child);
  return counts;
}

export function totalRenders(counts: ReadonlyMap<string, number>): number {
  let total = 0;
  for (const n of counts.values()) total += n;
  return total;
}
