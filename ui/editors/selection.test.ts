import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { validateZone } from '../model';
import type { ValidationIssue } from '../model';
import { nextKeyedList, reconcileKeys } from './hooks';
import type { KeyedList } from './hooks';
import { selectByPath, selectByPathPlain, selectPresetIssues, selectPresetIssuesPlain } from './issueSelection';
import { itemLabel } from './shape';

const light = (name: unknown) => ({ name, is_rgb: false, commands: { digital: {}, ushort: {} } });

function issuesOf(zoneName: string, filename: string, devices: Record<string, unknown>) {
  return validateZone(zoneName, filename, { zone_id: 1, room_name: 'R', ws_url: 'ws://h', devices });
}

const labelsOf = (list: unknown[], fallback: string) => list.map((r, i) => itemLabel(r, fallback, i + 1));

const ids = (groups: ValidationIssue[][]) => groups.map((g) => g.map((i) => i.id));

describe('card issue selection', () => {
  const unnamed = Array.from({ length: 19 }, () => light(''));
  const cases: Array<[string, string, unknown[], string, (cards: string[][]) => void]> = [
    [
      'the first unnamed light also shows unnamed lights 10 to 19',
      'Salon',
      unnamed,
      'Lights > ',
      (cards) => {
        const ownersOfFirst = new Set(cards[0]!.map((id) => id.split('-')[2]));
        expect([...ownersOfFirst].sort((a, b) => Number(a) - Number(b))).toEqual([
          '0',
          '9',
          '10',
          '11',
          '12',
          '13',
          '14',
          '15',
          '16',
          '17',
          '18',
        ]);
        expect(new Set(cards[1]!.map((id) => id.split('-')[2]))).toEqual(new Set(['1']));
      },
    ],
    [
      "two lights of the same name show each other's issues",
      'Salon',
      [light('Spot'), light('Spot'), light('Lampe')],
      'Lights > ',
      (cards) => {
        expect(cards[0]).toEqual(cards[1]);
        expect(cards[0]).toHaveLength(6);
        expect(cards[2]).toHaveLength(3);
      },
    ],
    [
      'a zone named with the marker hands every issue of the zone to the matching card',
      'Lights > Spot',
      [light('Spot'), light('Lampe')],
      'Lights > ',
      (cards) => {
        // "Lights > Spot > Lights > Lampe" contains "Lights > Spot" too.
        expect(cards[0]).toHaveLength(6);
        expect(cards[1]).toHaveLength(3);
      },
    ],
    [
      'a name of blanks is its own label',
      'Salon',
      [light('  '), light('')],
      'Lights > ',
      (cards) => {
        expect(cards[0]!.every((id) => id.startsWith('Salon-light-0-'))).toBe(true);
        expect(cards[1]!.every((id) => id.startsWith('Salon-light-1-'))).toBe(true);
      },
    ],
  ];

  it.each(cases)('%s', (_label, zoneName, lights, marker, check) => {
    const issues = issuesOf(zoneName, 'Salon', { lights });
    const labels = labelsOf(lights, 'Lumière #');
    const fast = selectByPath(issues, marker, labels);
    expect(fast).toEqual(selectByPathPlain(issues, marker, labels));
    check(ids(fast));
  });

  it('matches the plain rule on random zones', () => {
    let seed = 7;
    const rand = (n: number) => {
      seed = (seed * 1103515245 + 12345) % 2 ** 31;
      return seed % n;
    };
    const names = ['', 'A', 'AB', 'A B', 'Lights > A', 'Global', 'Lumière #1', '  ', 'Spot', 'Spot 1'];
    const zoneNames = ['Salon', 'Lights > ', 'Global Lights > A', 'A'];
    for (let round = 0; round < 200; round++) {
      const lights = Array.from({ length: rand(25) }, () => light(names[rand(names.length)]!));
      const zoneName = zoneNames[rand(zoneNames.length)]!;
      const issues = issuesOf(zoneName, 'z', { lights });
      const labels = labelsOf(lights, 'Lumière #');
      expect(selectByPath(issues, 'Lights > ', labels)).toEqual(selectByPathPlain(issues, 'Lights > ', labels));
    }
  });

  it('gives each of twelve presets exactly its own issues', () => {
    const presets = Array.from({ length: 12 }, () => ({ name: '', join_id: null, icon: '' }));
    const issues = issuesOf('Salon', 'Salon-preset-1', { light_presets: presets });
    const cards = selectPresetIssues(issues, 12);
    expect(cards).toEqual(selectPresetIssuesPlain(issues, 12));
    cards.forEach((card, index) => {
      expect(card).toHaveLength(3);
      expect(card.every((i) => i.id.startsWith(`Salon-preset-1-preset-${index}-`))).toBe(true);
    });
  });

  it('ignores ids that only look like a preset index', () => {
    const fake = (id: string): ValidationIssue => ({
      id,
      path: 'p',
      field: 'f',
      message: 'm',
      severity: 'warning',
      zoneFilename: 'z',
    });
    const issues = [
      fake('z-preset-01-name'),
      fake('z-preset-1x-name'),
      fake('y-preset-0-name'),
      fake('z-preset-2-name'),
    ];
    expect(ids(selectPresetIssues(issues, 3))).toEqual([[], [], ['z-preset-2-name']]);
    expect(selectPresetIssues(issues, 3)).toEqual(selectPresetIssuesPlain(issues, 3));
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
