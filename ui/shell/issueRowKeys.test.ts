import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import type { ValidationIssue } from '../model';
import { issueRowKeys, type RowKeys } from './ErrorPanel';
import { occurrenceKeys } from './keys';

const issue = (id: unknown): ValidationIssue =>
  ({ id, path: 'Z', field: 'f', message: 'm', severity: 'error', zoneFilename: 'z' }) as ValidationIssue;

// Few ids, so that lists repeat them; the same object may also stand twice in a list.
const pool = ['a', 'b', 'c', 'd', 'e', 'f', 1, undefined].flatMap((id) => [issue(id), issue(id)]);
const list = fc.array(fc.constantFrom(...pool), { maxLength: 12 });
/** The list before with one run replaced, as an edit of one record does. */
const edit = fc.tuple(fc.nat(), fc.nat({ max: 4 }), list);

describe('issue row keys kept across lists', () => {
  it('are the occurrence keys by id of each list in turn', () => {
    fc.assert(
      fc.property(list, fc.array(fc.oneof(edit, list), { maxLength: 15 }), (first, steps) => {
        let current = first;
        let kept: RowKeys | null = null;
        for (const step of [first, ...steps]) {
          if (Array.isArray(step) && step.length === 3 && typeof step[0] === 'number') {
            const [at, length, run] = step as [number, number, ValidationIssue[]];
            const from = current.length === 0 ? 0 : at % (current.length + 1);
            current = [...current.slice(0, from), ...run, ...current.slice(from + length)];
          } else current = step as ValidationIssue[];
          kept = issueRowKeys(current, kept);
          expect(kept.keys).toEqual(occurrenceKeys(current, (i) => i.id));
        }
      }),
      { numRuns: 500 },
    );
  });

  it.each([
    ['an edit inside unique ids', ['a', 'b', 'c'], ['a', 'x', 'c']],
    ['an id added that occurs elsewhere', ['a', 'b', 'c'], ['a', 'c', 'b', 'c']],
    ['a repeated id taken away', ['a', 'b', 'a', 'c'], ['a', 'b', 'c']],
    ['the list emptied', ['a', 'a'], []],
  ])('%s', (_name, before, after) => {
    const objects = new Map<string, ValidationIssue>();
    const of = (ids: string[]) =>
      ids.map((id, i) => {
        // The first occurrences are the same objects in both lists, as validation keeps them.
        const key = `${id}:${ids.slice(0, i).filter((x) => x === id).length}`;
        if (!objects.has(key)) objects.set(key, issue(id));
        return objects.get(key)!;
      });
    const kept = issueRowKeys(of(before), null);
    const next = of(after);
    expect(issueRowKeys(next, kept).keys).toEqual(occurrenceKeys(next, (i) => i.id));
  });

  it('are right from a list whose counts went on to another list, as in a draw done twice', () => {
    const [a, b, c, x, b2] = ['a', 'b', 'c', 'x', 'b'].map(issue) as ValidationIssue[];
    const kept = issueRowKeys([a!, b!, c!], null);
    issueRowKeys([a!, x!, c!], kept);
    const next = [a!, b!, c!, b2!];
    expect(issueRowKeys(next, kept).keys).toEqual(occurrenceKeys(next, (i) => i.id));
  });
});
