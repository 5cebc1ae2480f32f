import { describe, expect, it } from 'vitest';
import { planWindow } from './windowing';

const sum = (xs: readonly number[]) => xs.reduce((s, x) => s + x, 0);

describe('planWindow', () => {
  const heights = Array.from({ length: 50 }, () => 100);

  it.each([
    // scrollTop, viewport, overscan, keep, drawn
    ['top of the list', 0, 250, 0, [], [0, 1, 2]],
    ['top with overscan', 0, 250, 150, [], [0, 1, 2, 3]],
    ['middle, card edges exactly on the view', 1000, 200, 0, [], [10, 11]],
    ['middle with overscan', 1000, 200, 100, [], [9, 10, 11, 12]],
    ['past the end', 10_000, 300, 0, [], []],
    ['focused card far above', 3000, 100, 0, [2], [2, 30]],
    ['focused card inside the view', 3000, 200, 0, [31], [30, 31]],
    ['no focus', 3000, 100, 0, [-1], [30]],
  ])('%s', (_, scrollTop, viewport, overscan, keep, drawn) => {
    const plan = planWindow(heights, scrollTop, viewport, overscan, keep);
    expect(plan.indexes).toEqual(drawn);
  });

  it('leaves gaps that add up with the drawn cards to the whole list', () => {
    const mixed = Array.from({ length: 40 }, (_, i) => 80 + (i % 3) * 50);
    const plan = planWindow(mixed, 1234, 300, 200, [37]);
    expect(plan.gaps).toHaveLength(plan.indexes.length + 1);
    expect(sum(plan.gaps) + sum(plan.indexes.map((i) => mixed[i]!))).toBe(sum(mixed));
    // The first gap is the height of the cards before the first drawn one.
    expect(plan.gaps[0]).toBe(sum(mixed.slice(0, plan.indexes[0])));
    expect(plan.indexes.at(-1)).toBe(37);
  });
});
