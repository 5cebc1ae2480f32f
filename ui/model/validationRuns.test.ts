// The incremental runs against a fresh check of every record, over random runs of edits: the
// issues must be the fresh ones element for element, and the records an edit left where they
// were must keep their issue objects (views memoised by issue object draw only the others).
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { checkedLists, type ListKind } from './kinds';
import type { ValidationIssue } from './records';
import { validateDevice } from './validation';
import type { RecordCheck } from './checks';
import { checkList, prepareListRemoval } from './validationRuns';

const runs = Number(process.env.ORLUNE_PROPERTY_RUNS) || 300;
const timeout = Math.max(30_000, runs * 5);

const join = fc.constantFrom(null, 0, 3, '', Number.NaN);
const joins = fc.dictionary(
  fc.constantFrom('power_on', 'power_off', 'intensity', 'red', 'up', 'volume', 'source_select', 'setpoint_temperature'),
  join,
  { maxKeys: 4 },
);
const name = fc.constantFrom('', ' ', 'A', 'A 1');
const source = fc.record({ id: fc.constantFrom(null, 1, 2), name });
/** A record every list kind reads: named or not, with some joins, RGB or not, with sources. */
const record = fc.record(
  {
    name,
    is_rgb: fc.boolean(),
    commands: fc.record({ digital: joins, ushort: joins }, { requiredKeys: [] }),
    sources: fc.array(source, { maxLength: 2 }),
    join_id: fc.constantFrom(null, 4),
    icon: fc.constantFrom('', 'tv.fill'),
  },
  { requiredKeys: ['name'] },
);

type Step =
  | { op: 'edit'; at: number; record: object }
  | { op: 'add'; record: object }
  | { op: 'remove'; at: number }
  | { op: 'prepare'; at: number; confirm: boolean }
  | { op: 'copy' }
  | { op: 'again' }
  | { op: 'rename'; zoneName: string; zoneFilename: string };

const at = fc.integer({ min: -1, max: 5 });
const step: fc.Arbitrary<Step> = fc.oneof(
  fc.record({ op: fc.constant('edit' as const), at, record }),
  fc.record({ op: fc.constant('add' as const), record }),
  fc.record({ op: fc.constant('remove' as const), at }),
  fc.record({ op: fc.constant('prepare' as const), at, confirm: fc.boolean() }),
  fc.constant({ op: 'copy' as const }),
  fc.constant({ op: 'again' as const }),
  fc.record({
    op: fc.constant('rename' as const),
    zoneName: fc.constantFrom('Salon', 'Cuisine'),
    zoneFilename: fc.constantFrom('salon', 'cuisine'),
  }),
);

const without = (list: readonly unknown[], index: number) =>
  index >= 0 && index < list.length ? list.filter((_, i) => i !== index) : list.slice();

/** Each record's issues, checked one by one without any run: the reference. */
function freshIssues(check: RecordCheck, zoneName: string, zoneFilename: string, records: readonly unknown[]) {
  return records.map((r, i) => {
    const own: ValidationIssue[] = [];
    check(zoneName, zoneFilename, r, i, own);
    return own;
  });
}

/** The places of `after` whose record is the one `before` had there, an edit apart. */
function keptPlaces(before: readonly unknown[], after: readonly unknown[]): number[] {
  const kept: number[] = [];
  let head = 0;
  while (head < Math.min(before.length, after.length) && before[head] === after[head]) kept.push(head++);
  if (before.length !== after.length) return kept;
  for (let i = after.length - 1; i >= head && before[i] === after[i]; i--) kept.push(i);
  return kept;
}

describe('validation runs over random edits', () => {
  it.each(checkedLists.map((kind) => [kind.key, kind] as const))(
    '%s: the issues of a fresh check, and the kept records keep their issue objects',
    (_key, kind: ListKind) => {
      fc.assert(
        fc.property(
          fc.array(record, { maxLength: 4 }),
          fc.array(step, { minLength: 1, maxLength: 20 }),
          (start, steps) => {
            const check: RecordCheck = (zn, zf, r, i, list) => validateDevice(kind, zn, zf, r, i, list);
            let zoneName = 'Salon';
            let zoneFilename = 'salon';
            let records: readonly unknown[] = start;
            let issues = checkList(check, zoneName, zoneFilename, records, undefined);
            for (const s of steps) {
              let next = records;
              let sameNames = true;
              if (s.op === 'edit') next = records.map((r, i) => (i === s.at ? s.record : r));
              else if (s.op === 'add') next = [...records, s.record];
              else if (s.op === 'remove') next = without(records, s.at);
              else if (s.op === 'copy') next = records.slice();
              else if (s.op === 'prepare') {
                prepareListRemoval(check, zoneName, zoneFilename, records, s.at);
                if (s.confirm) next = without(records, s.at);
              } else if (s.op === 'rename') {
                sameNames = s.zoneName === zoneName && s.zoneFilename === zoneFilename;
                zoneName = s.zoneName;
                zoneFilename = s.zoneFilename;
              }
              const after = checkList(check, zoneName, zoneFilename, next, records);
              const fresh = freshIssues(check, zoneName, zoneFilename, next);
              expect(after).toEqual(fresh.flat());
              if (sameNames && next === records) expect(after).toBe(issues);
              if (sameNames) {
                // Where each record's issues start, before and after.
                const before = freshIssues(check, zoneName, zoneFilename, records);
                const startOf = (lists: ValidationIssue[][], i: number) =>
                  lists.slice(0, i).reduce((n, l) => n + l.length, 0);
                for (const i of keptPlaces(records, next)) {
                  const from = startOf(before, i);
                  const to = startOf(fresh, i);
                  for (let k = 0; k < fresh[i]!.length; k++) expect(after[to + k]).toBe(issues[from + k]);
                }
              }
              records = next;
              issues = after;
            }
          },
        ),
        { numRuns: runs },
      );
    },
    timeout,
  );
});
