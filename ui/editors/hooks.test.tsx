import { render } from '@testing-library/react';
import { StrictMode, useLayoutEffect } from 'react';
import type { ReactNode } from 'react';
import { describe, expect, it } from 'vitest';
import type { ValidationIssue } from '../model';
import { reconcileKeys, useStableIssues, useStableKeys } from './hooks';

// The hooks drawn through a run of lists, as a panel is drawn through a run of edits; what each
// committed draw gave is recorded after the commit.
function drawAll<T>(steps: readonly unknown[], strict: boolean, use: (step: unknown) => T): T[] {
  const seen: T[] = [];
  function Probe({ step }: { step: unknown }): ReactNode {
    const value = use(step);
    useLayoutEffect(() => {
      seen.push(value);
    });
    return null;
  }
  const wrap = (step: unknown) => (strict ? <StrictMode>{<Probe step={step} />}</StrictMode> : <Probe step={step} />);
  const view = render(wrap(steps[0]));
  for (const step of steps.slice(1)) view.rerender(wrap(step));
  view.unmount();
  // StrictMode runs the first commit's effects twice.
  return strict ? seen.slice(1) : seen;
}

const a = { n: 'a' };
const b = { n: 'b' };
const c = { n: 'c' };
const first = [a, b, c];
const lists: unknown[][] = [
  first,
  first,
  [a, b, c],
  [a, { n: 'B' }, c],
  [a, { n: 'B' }, c, { n: 'd' }],
  [c, a],
  [c, a, a, 7, 7],
  [7, c],
  [],
  [b],
];

describe('list keys kept from draw to draw', () => {
  it.each([false, true])('are those of reconcileKeys, edit after edit (StrictMode: %s)', (strict) => {
    const drawn = drawAll(lists, strict, (list) => useStableKeys(list as unknown[]));
    let issued = 0;
    let keys: string[] = [];
    let previous: unknown[] = [];
    const expected = lists.map((list) => {
      keys = reconcileKeys(previous, keys, list, () => `k${++issued}`);
      previous = list;
      return keys;
    });
    expect(drawn).toEqual(expected);
    // The same list, or a record replaced in place, keeps the very array: what is worked out
    // from the keys is not worked out again.
    expect(drawn[1]).toBe(drawn[0]);
    expect(drawn[3]).toBe(drawn[0]);
    expect(drawn[4]).not.toBe(drawn[0]);
  });
});

describe('card issue arrays kept from draw to draw', () => {
  const line = (message: string): ValidationIssue =>
    ({ id: `z-light-0-${message}`, path: 'P', field: 'f', message, severity: 'warning' }) as ValidationIssue;

  it.each([false, true])('keep their identity while their lines are the same (StrictMode: %s)', (strict) => {
    const keys = ['k1', 'k2'];
    const steps = [
      { keys, selected: [[line('x')], [line('y')]] },
      // Built again with the same lines, as validation does on every edit.
      { keys, selected: [[line('x')], [line('y')]] },
      { keys, selected: [[line('x')], [line('z')]] },
      // The first card gone: the second keeps its array by its key.
      { keys: ['k2'], selected: [[line('z')]] },
    ];
    const drawn = drawAll(steps, strict, (step) => {
      const { keys, selected } = step as (typeof steps)[number];
      return useStableIssues(keys, selected);
    });
    expect(drawn.map((cards) => cards.map((issues) => issues.map((i) => i.message)))).toEqual([
      [['x'], ['y']],
      [['x'], ['y']],
      [['x'], ['z']],
      [['z']],
    ]);
    expect(drawn[1]![0]).toBe(drawn[0]![0]);
    expect(drawn[1]![1]).toBe(drawn[0]![1]);
    expect(drawn[2]![0]).toBe(drawn[0]![0]);
    expect(drawn[2]![1]).not.toBe(drawn[0]![1]);
    expect(drawn[3]![0]).toBe(drawn[2]![1]);
  });
});
