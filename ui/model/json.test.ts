import { describe, expect, it } from 'vitest';
import { bigZone } from './fixtures';
import { MAX_JSON_DEPTH, MEMBER_ORDER, memberOrder, parseJson, stringifyJson, withMember, withMembers } from './json';
import { newVideoZone, newZoneData } from './records';

describe('stringifyJson: the file form', () => {
  it('writes a new project file as exactly three lines without a final line feed', () => {
    expect(stringifyJson({ zones: [] })).toBe('{\n  "zones": []\n}');
  });

  it('writes a new zone file with two more spaces per level', () => {
    expect(stringifyJson(newZoneData(1, 'Salon'))).toBe(
      [
        '{',
        '  "zone_id": 1,',
        '  "room_name": "Salon",',
        '  "ws_url": "",',
        '  "devices": {',
        '    "lights": [],',
        '    "light_presets": [],',
        '    "blinds": [],',
        '    "audio_zones": [],',
        '    "video_zones": [],',
        '    "hvac": [],',
        '    "global": {',
        '      "commands": {',
        '        "digital": {',
        '          "power_on": null,',
        '          "power_off": null',
        '        }',
        '      }',
        '    }',
        '  }',
        '}',
      ].join('\n'),
    );
  });

  it('keeps ushort ahead of digital in a video zone and accents as characters', () => {
    const text = stringifyJson(newVideoZone());
    expect(text.indexOf('"ushort"')).toBeLessThan(text.indexOf('"digital"'));
    expect(text).toContain('"name": "Nouvelle zone vidéo"');
  });

  it.each([
    ['empty object and list as elements', [{}, [], [[]]], '[\n  {},\n  [],\n  [\n    []\n  ]\n]'],
    ['booleans and null', [true, false, null], '[\n  true,\n  false,\n  null\n]'],
    [
      'undefined member left out, undefined element as null',
      [{ a: undefined, b: 1 }, undefined],
      '[\n  {\n    "b": 1\n  },\n  null\n]',
    ],
    ['only undefined members', { a: undefined }, '{}'],
    ['top-level scalar', 'x', '"x"'],
  ])('%s', (_name, value, expected) => {
    expect(stringifyJson(value)).toBe(expected);
  });

  it.each([
    ['quote and backslash', 'a"b\\c', '"a\\"b\\\\c"'],
    ['the five short escapes', '\b\f\n\r\t', '"\\b\\f\\n\\r\\t"'],
    ['other control characters in lower-case hex', '\u0000\u0001\u001f\u000b', '"\\u0000\\u0001\\u001f\\u000b"'],
    ['solidus, DEL and non-ASCII unchanged', '/\u007fé€😀\u2028', '"/\u007fé€😀\u2028"'],
    ['lone surrogate kept readable', '\ud800', '"\\ud800"'],
  ])('escapes: %s', (_name, text, expected) => {
    expect(stringifyJson(text)).toBe(expected);
    expect(stringifyJson({ [text]: 1 })).toBe(`{\n  ${expected}: 1\n}`);
  });

  it.each([
    [0, '0'],
    [-0, '-0'],
    [42, '42'],
    [-7, '-7'],
    [0.1, '0.1'],
    [1.5e-7, '1.5e-7'],
    [1e-7, '1e-7'],
    [123456789012, '123456789012'],
    [1e20, '100000000000000000000'],
    [1e21, '1000000000000000000000'],
    [-1.2345e22, '-12345000000000000000000'],
    [2 ** 70, '1180591620717411300000'],
    [Number.NaN, 'null'],
    [Number.POSITIVE_INFINITY, 'null'],
    [Number.NEGATIVE_INFINITY, 'null'],
  ])('number %s is written %s and reads back as the same value', (value, expected) => {
    const text = stringifyJson(value);
    expect(text).toBe(expected);
    if (Number.isFinite(value)) expect(Object.is(parseJson(text), value)).toBe(true);
  });

  it('writes only own members even when Object.prototype has an enumerable one', () => {
    Object.defineProperty(Object.prototype, 'polluted', {
      value: 1,
      enumerable: true,
      configurable: true,
      writable: true,
    });
    let text: string;
    try {
      text = stringifyJson({ a: { b: 1 } });
    } finally {
      delete (Object.prototype as Record<string, unknown>).polluted;
    }
    expect(text).toBe('{\n  "a": {\n    "b": 1\n  }\n}');
  });

  it('matches JSON.stringify(value, null, 2) on a large zone without integer-like names', () => {
    const zone = bigZone(300, true);
    expect(stringifyJson(zone)).toBe(JSON.stringify(zone, null, 2));
  });
});

describe('parseJson', () => {
  it('skips a leading byte-order mark', () => {
    expect(parseJson('\ufeff{"a": [1, "é"]}')).toEqual({ a: [1, 'é'] });
  });

  it.each([
    '',
    '\ufeff',
    '{',
    '{"a":}',
    "{'a':1}",
    '[1,]',
    '01',
    'nul',
    '"\\x"',
    '"a\nb"',
    '\ufeff\ufeff{}',
    '{} {}',
    '{"1":}',
    '{"1":1,}',
    '["1":2]',
    '{"1":"x}',
    '{"1":1} x',
  ])('throws a SyntaxError on %j', (text) => {
    expect(() => parseJson(text)).toThrow(SyntaxError);
  });

  /** Our output with the layout removed, to compare with a one-line text. */
  const compact = (value: unknown): string => stringifyJson(value).replace(/\n */g, '').replace(/": /g, '":');

  it.each([
    ['plain object', '{"b":1,"a":{"d":[true,null],"c":"x"}}', '{"b":1,"a":{"d":[true,null],"c":"x"}}'],
    ['integer-like names', '{"b":1,"10":2,"2":4}', '{"b":1,"10":2,"2":4}'],
    [
      'nested integer-like names',
      '{"z":{"b":{"9":0,"x":1,"0":2}},"1":[{"3":3,"2":2}]}',
      '{"z":{"b":{"9":0,"x":1,"0":2}},"1":[{"3":3,"2":2}]}',
    ],
    [
      'escaped names and texts',
      '{"\\u0031":"\\"q\\"\\n","a\\\\b":"\\ud83d\\ude00","0":"\u00e9"}',
      '{"1":"\\"q\\"\\n","a\\\\b":"\ud83d\ude00","0":"\u00e9"}',
    ],
    ['numbers', '{"1":[-0,1e21,1.5E-7,-12.5e+3,0,3]}', '{"1":[-0,1000000000000000000000,1.5e-7,-12500,0,3]}'],
    ['spaces between tokens', ' { "7" : [ 1 , { } ] , "a" : "" } ', '{"7":[1,{}],"a":""}'],
    ['texts that start with digits', '{"b":["1",{"c":"2"}],"3":"4:"}', '{"b":["1",{"c":"2"}],"3":"4:"}'],
    ['a quoted digit inside a name', '{"b":1,"a\\"1":2,"0":3}', '{"b":1,"a\\"1":2,"0":3}'],
    ['a quoted digit inside a text', '{"b":"x\\"1\\":y","0":3}', '{"b":"x\\"1\\":y","0":3}'],
    ['a text ending in a backslash', '{"b":"x\\\\","1":3}', '{"b":"x\\\\","1":3}'],
    [
      'names starting with a control character',
      '{"b":1,"\\u0001x":2,"\\u0001":3,"1":4,"\\u0002":5}',
      '{"b":1,"\\u0001x":2,"\\u0001":3,"1":4,"\\u0002":5}',
    ],
  ])('reads %s with the values of JSON.parse and the order of the text', (_name, text, expected) => {
    const value = parseJson(text);
    expect(JSON.stringify(value)).toBe(JSON.stringify(JSON.parse(text)));
    expect(compact(value)).toBe(expected);
  });

  it('writes integer-like names back in file order', () => {
    expect(stringifyJson(parseJson('{"b":1,"10":2,"2":4}'))).toBe('{\n  "b": 1,\n  "10": 2,\n  "2": 4\n}');
  });

  it('takes the last value of a repeated name at its first place, like JSON.parse', () => {
    const value = parseJson('{"1":"first","a":0,"1":"last"}') as Record<string, unknown>;
    expect(value['1']).toBe('last');
    expect(stringifyJson(value)).toBe('{\n  "1": "last",\n  "a": 0\n}');
  });

  it.each(['{"__proto__":{"polluted":1},"b":2}', '{"__proto__":{"polluted":1},"5":2}'])(
    'reads "__proto__" as a plain member: %s',
    (text) => {
      const value = parseJson(text) as Record<string, unknown>;
      expect(Object.getPrototypeOf(value)).toBe(Object.prototype);
      expect(Object.keys(value)).toContain('__proto__');
      expect(({} as Record<string, unknown>).polluted).toBeUndefined();
      expect(stringifyJson(value)).toContain('"__proto__": {');
    },
  );

  it('keeps the order marker out of Object.keys and JSON.stringify', () => {
    const value = parseJson('{"b":1,"10":2}') as Record<string, unknown>;
    expect(Object.keys(value)).toEqual(['10', 'b']);
    expect(JSON.stringify(value)).toBe('{"10":2,"b":1}');
    expect(memberOrder(value)).toEqual(['b', '10']);
    expect(memberOrder({ ...value })).toEqual(['b', '10']);
  });

  it('reads a large zone file back to the same text', () => {
    const text = stringifyJson(bigZone(300, true));
    expect(stringifyJson(parseJson(text))).toBe(text);
    const indexed = text.replace(/"power_on"/g, '"1"');
    expect(stringifyJson(parseJson(indexed))).toBe(indexed);
  });

  it('reports nesting too deep for the reader as a SyntaxError', () => {
    const depth = 200_000;
    const text = '['.repeat(depth) + '{"1":0}' + ']'.repeat(depth);
    expect(() => parseJson(text)).toThrow(SyntaxError);
  });
});

describe('nesting depth', () => {
  /** `depth` levels: lists around a zone-like object, its innermost level an object holding `leaf`. */
  const nestedText = (depth: number, name: string): string =>
    '{"zone_id":1,"extra":' + '['.repeat(depth - 2) + `{"${name}":0}` + ']'.repeat(depth - 2) + '}';

  // Names starting with a digit take the reader's second road; both must draw the same line.
  it.each([
    ['plain names', 'a'],
    ['a digit-leading name', '7'],
  ])('reads and writes back the deepest nesting allowed with %s, refuses one level more', (_name, leaf) => {
    const atLimit = stringifyJson(parseJson(nestedText(MAX_JSON_DEPTH, leaf)));
    expect(stringifyJson(parseJson(atLimit))).toBe(atLimit);
    // The innermost member stands two spaces deeper per level.
    expect(atLimit).toContain('\n' + ' '.repeat(2 * MAX_JSON_DEPTH) + `"${leaf}": 0\n`);
    expect(() => parseJson(nestedText(MAX_JSON_DEPTH + 1, leaf))).toThrow(SyntaxError);
  });

  it.each([
    ['lists', (d: number) => '['.repeat(d) + ']'.repeat(d)],
    ['objects', (d: number) => '{"a":'.repeat(d - 1) + '{}' + '}'.repeat(d - 1)],
  ])('refuses %s 100,000 levels deep without exhausting the stack', (_name, make) => {
    expect(() => parseJson(make(100_000))).toThrow(/JSON imbriqué sur plus de 1000 niveaux/);
    expect(parseJson(make(MAX_JSON_DEPTH))).toBeTypeOf('object');
  });

  it('refuses to write a value nested deeper than it reads, with a RangeError', () => {
    let value: unknown = [];
    for (let i = 1; i < MAX_JSON_DEPTH; i++) value = [value];
    expect(() => stringifyJson(value)).not.toThrow();
    expect(() => stringifyJson({ deeper: value })).toThrow(RangeError);
    expect(() => stringifyJson([value])).toThrow('JSON imbriqué sur plus de 1000 niveaux');
  });
});

describe('withMember and withMembers', () => {
  it.each([
    ['an existing member keeps its place', { a: 1, b: 2, c: 3 }, 'b', 9, '{"a":1,"b":9,"c":3}'],
    ['a new member goes last', { b: 1, a: 2 }, 'c', 3, '{"b":1,"a":2,"c":3}'],
    ['a new integer-like member goes last', { b: 1, a: 2 }, '7', 3, '{"b":1,"a":2,"7":3}'],
    [
      'an existing integer-like member keeps its place',
      parseJson('{"b":1,"10":2,"2":4}') as object,
      '10',
      5,
      '{"b":1,"10":5,"2":4}',
    ],
    ['a new member after integer-like ones', parseJson('{"b":1,"10":2}') as object, '3', 0, '{"b":1,"10":2,"3":0}'],
  ])('%s', (_name, obj, key, value, expected) => {
    const before = stringifyJson(obj);
    const copy = withMember(obj, key, value);
    expect(copy).not.toBe(obj);
    expect(stringifyJson(copy).replace(/\n */g, '').replace(/": /g, '":')).toBe(expected);
    expect(stringifyJson(obj)).toBe(before);
  });

  it('merges several members, new ones in the order given', () => {
    const merged = withMembers({ name: 'a', x: 1 }, parseJson('{"y":2,"name":"b","4":3}') as object);
    expect(memberOrder(merged)).toEqual(['name', 'x', 'y', '4']);
    expect(merged).toMatchObject({ name: 'b', x: 1, y: 2, 4: 3 });
  });

  it('sets "__proto__" as a member, never as the prototype', () => {
    const copy = withMember({ a: 1 }, '__proto__', { polluted: true }) as Record<string, unknown>;
    expect(Object.getPrototypeOf(copy)).toBe(Object.prototype);
    expect(memberOrder(copy)).toEqual(['a', '__proto__']);
  });

  it('orders members that others added by spread after the recorded ones', () => {
    const value = parseJson('{"b":1,"10":2}') as Record<string, unknown>;
    const spread = { ...value, z: 0 };
    expect((spread as { [MEMBER_ORDER]?: unknown })[MEMBER_ORDER]).toEqual(['b', '10']);
    expect(memberOrder(spread)).toEqual(['b', '10', 'z']);
    const { b: _dropped, ...rest } = value;
    expect(memberOrder(rest)).toEqual(['10']);
  });
});
