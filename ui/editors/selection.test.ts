import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { validateZone } from '../model';
import type { ValidationIssue } from '../model';
import { nextKeyedList, reconcileKeys } from './hooks';
import type { KeyedList } from './hooks';
import { createIssueSelector } from './issueSelection';
import type { IssueKind } from './issueSelection';
import { cardIssueCases, device, kinds, ownIssues, source } from './test-support/cardIssues';
import type { Joins } from './test-support/cardIssues';

function issuesOf(zoneName: string, filename: string, devices: Record<string, unknown>) {
  return validateZone(zoneName, filename, { zone_id: 1, room_name: 'R', ws_url: 'ws://h', devices });
}

/** A selector with nothing remembered. */
const selectIssues = (issues: readonly ValidationIssue[], kind: IssueKind, count: number, drawn: number[] | null) =>
  createIssueSelector(kind)(issues, count, drawn);

const ids = (groups: readonly ValidationIssue[][]) => groups.map((g) => g.map((i) => i.id));

const kindWord = { lights: 'light', blinds: 'blind', video: 'video' } as const;

describe('card issue selection', () => {
  it.each(cardIssueCases)('$label', ({ kind, records, fields }) => {
    const issues = issuesOf('Salon', 'Salon', { [kinds[kind].list]: records });
    const cards = selectIssues(issues, kindWord[kind], records.length, null);
    expect(cards.map((card) => card.map((i) => i.field))).toEqual(fields);
    expect(cards).toEqual(records.map((record, i) => ownIssues(kind, record, i)));
  });

  it.each([
    ['a zone named with the category marker', 'Lights > Spot', 'Salon'],
    ['a zone file name holding a kind and an index', 'Salon', 'salon-light-1'],
    ['a zone file name holding another kind', 'Salon', 'x-blind-0'],
  ])('keeps to its own kind and places with %s', (_label, zoneName, filename) => {
    const lights = [device('lights', 'Spot', 'butFirst'), device('lights', 'Lampe', 'none')];
    const blinds = [device('blinds', 'Spot', 'none')];
    const presets = [{ name: 'Spot', join_id: null, icon: '' }];
    const issues = issuesOf(zoneName, filename, { lights, blinds, light_presets: presets });
    const own = (kind: 'lights' | 'blinds', list: unknown[]) =>
      list.map((record, i) => ownIssues(kind, record, i, zoneName, filename));
    expect(selectIssues(issues, 'light', 2, null)).toEqual(own('lights', lights));
    expect(selectIssues(issues, 'blind', 1, null)).toEqual(own('blinds', blinds));
    expect(ids(selectIssues(issues, 'preset', 1, null))).toEqual([
      [`${filename}-preset-0-join_id`, `${filename}-preset-0-icon`],
    ]);
    expect(selectIssues(issues, 'video', 0, null)).toEqual([]);
    expect(selectIssues(issues, 'hvac', 3, null)).toEqual([[], [], []]);
  });

  it('gives every card its own issues on random zones', () => {
    // Names that repeat, begin one another or hold the markers of paths and ids.
    const names = ['', 'A', 'AB', 'A B', 'Lights > A', 'Global', 'Lumière #1', '  ', 'Spot', 'Spot 1', 'x-light-0'];
    const record = (kind: 'lights' | 'blinds' | 'video') =>
      fc
        .tuple(fc.constantFrom(...names), fc.constantFrom<Joins>('all', 'none', 'first', 'butFirst'))
        .map(([name, joins]) => device(kind, name, joins, [source(null, name)]));
    fc.assert(
      fc.property(
        fc.constantFrom('Salon', 'Lights > ', 'Global Lights > A'),
        fc.constantFrom('z', 'z-light-1', 'z-video-0-source'),
        fc.array(record('lights'), { maxLength: 25 }),
        fc.array(record('blinds'), { maxLength: 12 }),
        fc.array(record('video'), { maxLength: 12 }),
        (zoneName, filename, lights, blinds, video) => {
          const issues = issuesOf(zoneName, filename, { lights, blinds, video_zones: video });
          for (const [kind, list] of [
            ['lights', lights],
            ['blinds', blinds],
            ['video', video],
          ] as const) {
            expect(selectIssues(issues, kindWord[kind], list.length, null)).toEqual(
              list.map((r, i) => ownIssues(kind, r, i, zoneName, filename)),
            );
          }
        },
      ),
      { numRuns: 200 },
    );
  });

  it('gives each of twelve presets exactly its own issues', () => {
    const presets = Array.from({ length: 12 }, () => ({ name: '', join_id: null, icon: '' }));
    const cards = selectIssues(issuesOf('Salon', 'Salon-preset-1', { light_presets: presets }), 'preset', 12, null);
    cards.forEach((card, index) => {
      expect(card.map((i) => i.id)).toEqual(
        ['name', 'join_id', 'icon'].map((field) => `Salon-preset-1-preset-${index}-${field}`),
      );
    });
  });

  it('gives the drawn cards of a long list their own issues, in the order drawn', () => {
    const lights = Array.from({ length: 150 }, () => device('lights', '', 'none'));
    const issues = issuesOf('Salon', 'Salon', { lights });
    const drawn = [0, 9, 10, 11, 99, 100, 149];
    expect(selectIssues(issues, 'light', 150, drawn)).toEqual(drawn.map((i) => ownIssues('lights', lights[i], i)));
  });

  it('gives what a fresh selection gives, edit after edit, in one selector that remembers', () => {
    type Zone = { filename: string; lights: unknown[]; video: unknown[] };
    type Edit = (zone: Zone) => Zone;
    const at = (list: unknown[], i: number) => i % Math.max(1, list.length);
    const replaced = (list: unknown[], i: number, record: unknown) =>
      list.map((r, j) => (j === at(list, i) ? record : r));
    const joins = fc.constantFrom<Joins>('all', 'none', 'first', 'butFirst');
    const edit: fc.Arbitrary<Edit> = fc.oneof(
      fc
        .tuple(fc.nat(20), fc.constantFrom('', 'Spot', 'Spot 2'), joins)
        .map(([i, name, j]): Edit => (z) => ({ ...z, lights: replaced(z.lights, i, device('lights', name, j)) })),
      fc.tuple(fc.nat(20), joins).map(([i, j]): Edit => (z) => ({
        ...z,
        lights: [...z.lights.slice(0, i), device('lights', '', j), ...z.lights.slice(i)],
      })),
      fc.nat(20).map((i): Edit => (z) => ({ ...z, lights: z.lights.filter((_, j) => j !== at(z.lights, i)) })),
      fc.tuple(fc.nat(5), fc.constantFrom('', 'TV'), fc.nat(3)).map(([i, name, n]): Edit => (z) => ({
        ...z,
        video: replaced(
          z.video,
          i,
          device(
            'video',
            name,
            'none',
            Array.from({ length: n }, () => source(null, '')),
          ),
        ),
      })),
      fc.nat(5).map((i): Edit => (z) => ({ ...z, video: z.video.filter((_, j) => j !== at(z.video, i)) })),
      fc.constantFrom('a', 'b').map((filename): Edit => (z) => ({ ...z, filename })),
    );
    const zoneData = (z: Zone) => ({
      zone_id: 1,
      room_name: 'R',
      ws_url: 'ws://h',
      devices: { lights: z.lights, video_zones: z.video },
    });
    fc.assert(
      fc.property(
        fc.array(edit, { minLength: 1, maxLength: 25 }),
        fc.array(fc.nat(30), { maxLength: 6 }),
        (edits, drawn) => {
          const lights = createIssueSelector('light');
          const video = createIssueSelector('video');
          let zone: Zone = {
            filename: 'a',
            lights: [device('lights', '', 'none')],
            video: [device('video', '', 'none')],
          };
          let issues = validateZone('Salon', zone.filename, zoneData(zone));
          for (const step of edits) {
            const next = step(zone);
            // Validation takes over the issue objects of the records the edit left in place.
            issues = validateZone(
              'Salon',
              next.filename,
              zoneData(next),
              next.filename === zone.filename ? zoneData(zone) : undefined,
            );
            zone = next;
            for (const shown of [null, drawn]) {
              expect(lights(issues, zone.lights.length, shown)).toEqual(
                selectIssues(issues, 'light', zone.lights.length, shown),
              );
              expect(video(issues, zone.video.length, shown)).toEqual(
                selectIssues(issues, 'video', zone.video.length, shown),
              );
            }
          }
        },
      ),
      { numRuns: 300 },
    );
  });

  it('ignores ids that only look like a place, and places past the list', () => {
    const fake = (id: string, zoneFilename = 'z'): ValidationIssue => ({
      id,
      path: 'p',
      field: 'f',
      message: 'm',
      severity: 'warning',
      zoneFilename,
    });
    const issues = [
      fake('z-preset-01-name'),
      fake('z-preset-1x-name'),
      fake('z-preset-1'),
      fake('z-preset--name'),
      fake('z-presets-0-name'),
      fake('y-preset-0-name'),
      fake('z-preset-0-name', 'y'),
      fake('z-preset-3-name'),
      fake('z-preset-2-name'),
      fake('z-preset-0-name'),
    ];
    expect(ids(selectIssues(issues, 'preset', 3, null))).toEqual([['z-preset-0-name'], [], ['z-preset-2-name']]);
  });
});

describe('list keys', () => {
  let n = 0;
  const fresh = () => `n${++n}`;
  const a = { name: 'a' };
  const b = { name: 'b' };
  const c = { name: 'c' };

  it.each([
    ['an unchanged list keeps its keys', [a, b, c], [a, b, c], ['ka', 'kb', 'kc']],
    ['a deleted record takes its key away', [a, b, c], [b, c], ['kb', 'kc']],
    ['a record replaced in place keeps its key', [a, b, c], [a, { name: 'B' }, c], ['ka', 'kb', 'kc']],
    ['an added record gets a new key', [a, b], [a, b, c], ['ka', 'kb', 'n?']],
    ['repeated primitive elements keep their positions', [1, 1, 1], [1, 1, 1, 1], ['ka', 'kb', 'kc', 'n?']],
  ])('%s', (_label, previous, next, expected) => {
    const keys = reconcileKeys(previous, ['ka', 'kb', 'kc'].slice(0, previous.length), next, fresh);
    expect(keys).toHaveLength(next.length);
    expected.forEach((key, i) => {
      if (key === 'n?') expect(keys[i]).toMatch(/^n\d+$/);
      else expect(keys[i]).toBe(key);
    });
    expect(new Set(keys).size).toBe(keys.length);
  });
});

describe('list keys after an edit, without the walk over the whole list', () => {
  // Lists drawn from a few objects and primitives, so that edits bring back records that were
  // there before, repeat them and mix in elements that cannot be followed by reference.
  const pool = [{ n: 0 }, { n: 1 }, { n: 2 }, { n: 3 }, 7, 'x', null];
  type Edit = (list: readonly unknown[]) => readonly unknown[];
  const at = fc.nat(12);
  const element = fc.oneof(
    fc.constant(() => ({ n: 'new' })),
    fc.constantFrom(...pool).map((value) => () => value),
  );
  const edit: fc.Arbitrary<Edit> = fc.oneof(
    fc.tuple(at, element).map(
      ([i, make]): Edit =>
        (l) =>
          l.map((v, j) => (j === i % Math.max(1, l.length) ? make() : v)),
    ),
    fc.tuple(at, element).map(([i, make]): Edit => (l) => [...l.slice(0, i), make(), ...l.slice(i)]),
    at.map(
      (i): Edit =>
        (l) =>
          l.filter((_, j) => j !== i),
    ),
    fc.tuple(at, fc.nat(3)).map(([i, n]): Edit => (l) => [...l.slice(0, i), ...l.slice(i + n)]),
    fc.tuple(at, at).map(([i, j]): Edit => (l) => {
      const copy = l.slice();
      if (i < copy.length && j < copy.length) [copy[i], copy[j]] = [copy[j], copy[i]];
      return copy;
    }),
    fc.constant<Edit>((l) => [...l, ...l.slice(0, 2)]),
    fc.constant<Edit>((l) => l),
  );

  it('gives the keys that reconcileKeys gives, edit after edit', () => {
    fc.assert(
      fc.property(fc.array(edit, { minLength: 1, maxLength: 30 }), (edits) => {
        let seed = 0;
        let state: KeyedList = { list: [], keys: [], distinct: true };
        for (const step of edits) {
          const next = step(state.list);
          const start = seed;
          let a = start;
          let b = start;
          const expected = reconcileKeys(state.list, state.keys, next, () => `f${++a}`);
          state = nextKeyedList(state, next, () => `f${++b}`);
          expect(state.keys).toEqual(expected);
          seed = Math.max(a, b);
        }
      }),
      { numRuns: 500 },
    );
  });

  it.each([
    ['a record replaced in the middle', (l: unknown[]) => l.map((v, i) => (i === 500 ? { n: 'edited' } : v))],
    ['the first record deleted', (l: unknown[]) => l.slice(1)],
    ['a record added at the end', (l: unknown[]) => [...l, { n: 'added' }]],
  ])('keeps every other key on %s', (_label, change: (l: unknown[]) => unknown[]) => {
    const list = Array.from({ length: 1000 }, (_, n) => ({ n }));
    const start: KeyedList = { list, keys: list.map((_, i) => `k${i}`), distinct: true };
    const next = change(list);
    const keys = nextKeyedList(start, next, () => 'fresh').keys;
    expect(keys).toEqual(reconcileKeys(list, start.keys, next, () => 'fresh'));
  });
});
