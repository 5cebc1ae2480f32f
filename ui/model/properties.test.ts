// Properties of the file form and of validation over generated values. ORLUNE_PROPERTY_RUNS
// sets the number of runs per property (a few hundred by default, to keep the suite quick).
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { memberOrder, parseJson, stringifyJson, withMember } from './json';
import { deviceChanges } from './mutations';
import {
  newAudioZone,
  newBlind,
  newHVAC,
  newLight,
  newLightPreset,
  newRgbLight,
  newVideoSource,
  newVideoZone,
  newZoneData,
  type ReadonlyLoadedZones,
  type ZoneData,
} from './records';
import { ZoneShapeError, prepareRemoval, validateZone } from './validation';

const runs = Number(process.env.ORLUNE_PROPERTY_RUNS) || 300;
// A long run takes its time; the default run is well within this under load.
const timeout = Math.max(30_000, runs * 5);

// ---- generated JSON values, with what the reader and the writer find hard

/** One UTF-16 unit anywhere in the plane (lone surrogates included) or a character that matters. */
const unit = fc.oneof(
  fc.integer({ min: 0, max: 0xffff }).map((c) => String.fromCharCode(c)),
  fc.constantFrom('"', '\\', '/', '\u0001', '\u001f', '0', '7', ':', ' ', 'é', '😀', '\u2028', '\ufeff'),
);
const text = fc.string({ unit, maxLength: 8 });

const key = fc.oneof(
  text,
  fc.tuple(fc.integer({ min: 0, max: 9 }), text).map(([digit, rest]) => `${digit}${rest}`),
  fc.constantFrom(
    '__proto__',
    'constructor',
    'toString',
    'valueOf',
    'length',
    '',
    '0',
    '1',
    '10',
    '01',
    '-1',
    '4294967294',
    '4294967295',
    '9007199254740993',
    '\u0001',
    '\u00011',
  ),
);

const number = fc.oneof(
  fc.double({ noNaN: true, noDefaultInfinity: true }),
  fc.integer(),
  // Large integers: written without an exponent from 1e21 up.
  fc.bigInt({ min: -(10n ** 30n), max: 10n ** 30n }).map(Number),
  fc.constantFrom(-0, 2 ** 53, 2 ** 53 + 2, 1e21, -(2 ** 70), Number.MAX_VALUE, Number.MIN_VALUE),
);

/** An object built member by member the model's way, so its member order is the one given. */
const objectOf = (entries: readonly (readonly [string, unknown])[]): Record<string, unknown> =>
  entries.reduce<Record<string, unknown>>((obj, [name, value]) => withMember(obj, name, value), {});

/**
 * What an object should hold, kept apart from the object itself so that a fault of the model's
 * builder cannot hide in both: a repeated name keeps its first place and takes its last value.
 */
class Members {
  constructor(readonly entries: ReadonlyMap<string, Shape>) {}
}
type Shape = null | boolean | number | string | Shape[] | Members;

const { shape } = fc.letrec<{ shape: Shape; list: Shape[]; object: Members }>((tie) => ({
  shape: fc.oneof({ depthSize: 'small' }, fc.constantFrom(null, true, false), number, text, tie('list'), tie('object')),
  list: fc.array(tie('shape'), { maxLength: 5 }),
  object: fc.array(fc.tuple(key, tie('shape')), { maxLength: 6 }).map((entries) => new Members(new Map(entries))),
}));

function build(s: Shape): unknown {
  if (Array.isArray(s)) return s.map(build);
  if (s instanceof Members) return objectOf([...s.entries].map(([name, member]) => [name, build(member)] as const));
  return s;
}

const json: fc.Arbitrary<unknown> = shape.map(build);

/** Throws at the first place where `actual` differs from `expected` in value, type or member order. */
function assertShape(actual: unknown, expected: Shape, at = '$'): void {
  const fail = (what: string) => {
    throw new Error(`${at}: ${what}`);
  };
  if (Array.isArray(expected)) {
    if (!Array.isArray(actual) || actual.length !== expected.length) fail('not the same list');
    expected.forEach((item, i) => assertShape((actual as unknown[])[i], item, `${at}[${i}]`));
    return;
  }
  if (!(expected instanceof Members)) {
    if (!Object.is(actual, expected)) fail(`${String(actual)} instead of ${String(expected)}`);
    return;
  }
  if (typeof actual !== 'object' || actual === null || Array.isArray(actual)) fail('not an object');
  if (Object.getPrototypeOf(actual) !== Object.prototype) fail('not a plain object');
  const order = memberOrder(actual as object);
  const expectedOrder = [...expected.entries.keys()];
  if (JSON.stringify(order) !== JSON.stringify(expectedOrder)) {
    fail(`members ${JSON.stringify(order)} instead of ${JSON.stringify(expectedOrder)}`);
  }
  for (const [name, member] of expected.entries) {
    // Through the descriptor: an own "__proto__" must be a member, not the prototype.
    assertShape(Object.getOwnPropertyDescriptor(actual, name)?.value, member, `${at}[${JSON.stringify(name)}]`);
  }
}

describe('the file form, over generated values', () => {
  it(
    'reads back what it wrote: same values, same member order at every level, same text',
    () => {
      fc.assert(
        fc.property(shape, (expected) => {
          const written = stringifyJson(build(expected));
          const read = parseJson(written);
          assertShape(read, expected);
          expect(stringifyJson(read)).toBe(written);
        }),
        { numRuns: runs },
      );
    },
    timeout,
  );

  it(
    'reads a compact text with the values of JSON.parse',
    () => {
      fc.assert(
        fc.property(json, (value) => {
          // JSON.stringify loses the order of digit-leading names but not the values.
          const compact = JSON.stringify(value);
          expect(JSON.stringify(parseJson(compact))).toBe(JSON.stringify(JSON.parse(compact)));
        }),
        { numRuns: runs },
      );
    },
    timeout,
  );
});

// ---- zone-shaped values: each member either of its expected shape or any JSON value

const anything = json;
// Weighted towards the expected shapes, so that a few hundred runs reach the inner records.
const optionalRecord = <T extends Record<string, fc.Arbitrary<unknown>>>(members: T) =>
  fc.oneof({ arbitrary: anything, weight: 1 }, { arbitrary: fc.record(members, { requiredKeys: [] }), weight: 4 });
const listOf = (item: fc.Arbitrary<unknown>) =>
  fc.oneof(
    { arbitrary: anything, weight: 1 },
    {
      arbitrary: fc.array(fc.oneof({ arbitrary: item, weight: 4 }, { arbitrary: anything, weight: 1 }), {
        maxLength: 4,
      }),
      weight: 4,
    },
  );

const join = fc.oneof(anything, fc.constantFrom(null, 0, false, '', 5, Number.NaN));
const group = fc.oneof(
  anything,
  fc.dictionary(
    fc.constantFrom(
      'power_on',
      'power_off',
      'intensity',
      'red',
      'up',
      'volume',
      'source_select',
      'setpoint_temperature',
    ),
    join,
  ),
);
const commands = optionalRecord({ digital: group, ushort: group });
const name = fc.oneof(anything, text, fc.constantFrom('', '   ', '\u00a0'));
// An object whose conversion to a number fails, where validation compares a length.
const unconvertible = fc.constant(
  objectOf([
    ['toString', 1],
    ['valueOf', null],
  ]),
);
const sources = fc.oneof(
  listOf(optionalRecord({ id: anything, name })),
  fc.record({ length: fc.oneof(anything, unconvertible) }),
  text,
);
const device = optionalRecord({ name, is_rgb: anything, commands, sources, join_id: anything, icon: name });
const devices = optionalRecord({
  lights: listOf(device),
  light_presets: listOf(device),
  blinds: listOf(device),
  audio_zones: listOf(device),
  video_zones: listOf(device),
  hvac: listOf(device),
  global: optionalRecord({ commands }),
});
const zoneData = optionalRecord({
  zone_id: anything,
  room_name: name,
  ws_url: fc.oneof(name, fc.constantFrom('ws://a', 'wss://', ' ws://a', 'WS://a', 'http://a')),
  devices,
});

describe('validateZone, over generated values', () => {
  it(
    'returns a list of issues or fails with ZoneShapeError, and changes nothing',
    () => {
      fc.assert(
        fc.property(fc.oneof(text, anything), text, zoneData, (zoneName, zoneFilename, data) => {
          const before = stringifyJson(data);
          let issues: unknown;
          try {
            issues = validateZone(zoneName as string, zoneFilename, data);
          } catch (error) {
            expect(error).toBeInstanceOf(ZoneShapeError);
            return;
          } finally {
            expect(stringifyJson(data)).toBe(before);
          }
          expect(Array.isArray(issues)).toBe(true);
          const list = issues as Record<string, unknown>[];
          for (const issue of list) {
            expect(Object.keys(issue)).toEqual(['id', 'path', 'field', 'message', 'severity', 'zoneFilename']);
            for (const field of ['id', 'path', 'field', 'message'] as const) expect(typeof issue[field]).toBe('string');
            expect(['error', 'warning']).toContain(issue.severity);
            expect(issue.zoneFilename).toBe(zoneFilename);
          }
          expect(new Set(list.map((issue) => issue.id)).size).toBe(list.length);
        }),
        { numRuns: runs },
      );
    },
    timeout,
  );
});

// Validation hands back the issue objects of the records an edit did not replace. A run of edits
// must give, after each one, what a first validation of the same data gives: a deep copy has no
// record in common with anything validated before.
describe('validation after a run of edits', () => {
  const zoneId = 1;
  const joinValue = fc.constantFrom(null, 0, 7, '', Number.NaN);
  const name = fc.constantFrom('', ' ', 'L', 'L1', 'L10', 'Lumière #1');
  const at = fc.integer({ min: 0, max: 4 });
  type Edit = (map: ReadonlyLoadedZones) => ReadonlyLoadedZones;
  const change = deviceChanges;
  const edit: fc.Arbitrary<Edit> = fc.oneof(
    fc.tuple(at, name).map(
      ([i, n]): Edit =>
        (m) =>
          change.updateLight(m, zoneId, i, { name: n }),
    ),
    fc.tuple(at, fc.boolean()).map(
      ([i, rgb]): Edit =>
        (m) =>
          change.updateLight(m, zoneId, i, { is_rgb: rgb }),
    ),
    fc.tuple(at, fc.constantFrom('power_on', 'power_off'), joinValue).map(
      ([i, key, v]): Edit =>
        (m) =>
          change.updateLightCommand(m, zoneId, i, 'digital', key, v as never),
    ),
    fc.tuple(at, fc.constantFrom('intensity', 'red', 'blue'), joinValue).map(
      ([i, key, v]): Edit =>
        (m) =>
          change.updateLightCommand(m, zoneId, i, 'ushort', key, v as never),
    ),
    fc.boolean().map(
      (rgb): Edit =>
        (m) =>
          change.addLight(m, zoneId, rgb),
    ),
    at.map(
      (i): Edit =>
        (m) =>
          change.deleteLight(m, zoneId, i),
    ),
    fc.tuple(at, name).map(
      ([i, n]): Edit =>
        (m) =>
          change.updateBlind(m, zoneId, i, { name: n }),
    ),
    fc.constant<Edit>((m) => change.addBlind(m, zoneId)),
    at.map(
      (i): Edit =>
        (m) =>
          change.deleteBlind(m, zoneId, i),
    ),
    // The other lists, each added to, renamed and shortened: a removal moves the records after it.
    ...(
      [
        ['addAudioZone', 'updateAudioZone', 'deleteAudioZone'],
        ['addHVAC', 'updateHVAC', 'deleteHVAC'],
        ['addLightPreset', 'updateLightPreset', 'deleteLightPreset'],
        ['addVideoZone', 'updateVideoZone', 'deleteVideoZone'],
      ] as const
    ).flatMap(([add, update, remove]) => [
      fc.constant<Edit>((m) => change[add](m, zoneId)),
      fc.tuple(at, name).map(
        ([i, n]): Edit =>
          (m) =>
            change[update](m, zoneId, i, { name: n }),
      ),
      at.map(
        (i): Edit =>
          (m) =>
            change[remove](m, zoneId, i),
      ),
    ]),
    fc.constant<Edit>((m) => change.addVideoZone(m, zoneId)),
    at.map(
      (i): Edit =>
        (m) =>
          change.addVideoSource(m, zoneId, i),
    ),
    fc.tuple(at, at, name).map(
      ([v, s, n]): Edit =>
        (m) =>
          change.updateVideoSource(m, zoneId, v, s, { name: n }),
    ),
    fc.tuple(at, at).map(
      ([v, s]): Edit =>
        (m) =>
          change.deleteVideoSource(m, zoneId, v, s),
    ),
    at.map(
      (i): Edit =>
        (m) =>
          change.deleteVideoZone(m, zoneId, i),
    ),
    // A removal asked for, validated ahead, then confirmed or not (a later edit may remove it).
    fc
      .tuple(
        fc.constantFrom(
          ['lights', 'deleteLight'] as const,
          ['blinds', 'deleteBlind'] as const,
          ['audio_zones', 'deleteAudioZone'] as const,
          ['video_zones', 'deleteVideoZone'] as const,
          ['hvac', 'deleteHVAC'] as const,
          ['light_presets', 'deleteLightPreset'] as const,
        ),
        at,
        fc.boolean(),
      )
      .map(([[key, remove], i, confirmed]): Edit => (m) => {
        const zone = m.get(zoneId)!;
        prepareRemoval(zone.config.name, zone.config.filename, zone.data, key, i);
        return confirmed ? change[remove](m, zoneId, i) : m;
      }),
    // The zone's name and file name are in every path and id.
    fc.tuple(name, fc.constantFrom('salon', 'cuisine')).map(([zoneName, filename]): Edit => (m) => {
      const zone = m.get(zoneId)!;
      const config = { ...zone.config, name: zoneName, filename };
      return new Map(m).set(zoneId, { ...zone, config, errors: validateZone(zoneName, filename, zone.data) });
    }),
  );

  // Three records in every list, the middle one unnamed: removals then move named and unnamed
  // records alike.
  const filledZone = (): ZoneData => {
    const data = { ...newZoneData(zoneId, 'Salon'), ws_url: 'ws://h' };
    const three = <T extends { name: string }>(make: () => T): T[] => [make(), { ...make(), name: '' }, make()];
    data.devices = {
      lights: [newLight(), { ...newRgbLight(), name: '' }, newRgbLight()],
      light_presets: three(newLightPreset),
      blinds: three(newBlind),
      audio_zones: three(newAudioZone),
      video_zones: [newVideoZone(), { ...newVideoZone(), name: '', sources: [newVideoSource(1)] }, newVideoZone()],
      hvac: three(newHVAC),
      global: { commands: { digital: { power_on: 1 } } },
    };
    return data;
  };

  it(
    'gives what a first validation of a copy gives',
    () => {
      fc.assert(
        fc.property(fc.boolean(), fc.array(edit, { minLength: 1, maxLength: 25 }), (filled, edits) => {
          const data = filled ? filledZone() : { ...newZoneData(zoneId, 'Salon'), ws_url: 'ws://h' };
          const config = { id: zoneId, name: 'Salon', filename: 'salon', icon: 'house.fill' };
          let map: ReadonlyLoadedZones = new Map([
            [zoneId, { config, data, errors: validateZone('Salon', 'salon', data), isLoaded: true }],
          ]);
          for (const step of edits) {
            map = step(map);
            const zone = map.get(zoneId)!;
            const fresh = validateZone(zone.config.name, zone.config.filename, structuredClone(zone.data));
            expect(zone.errors).toEqual(fresh);
          }
        }),
        { numRuns: runs },
      );
    },
    timeout,
  );
});
