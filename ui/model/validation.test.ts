import { describe, expect, it } from 'vitest';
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
} from './records';
import type { ValidationIssue } from './records';
import { ZoneShapeError, countIssues, isWebSocketUrl, prepareRemoval, validateZone } from './validation';

/** A zone whose own fields are fine, holding the given devices. */
const zone = (devices: unknown): Record<string, unknown> => ({
  zone_id: 1,
  room_name: 'Salon',
  ws_url: 'ws://host',
  devices,
});
const run = (data: unknown): ValidationIssue[] => validateZone('Salon', 'salon', data);
const ids = (data: unknown): string[] => run(data).map((issue) => issue.id);
const light = (extra: Record<string, unknown> = {}, ushort: Record<string, unknown> = { intensity: 1 }) => ({
  name: 'L',
  commands: { digital: { power_on: 1, power_off: 2 }, ushort },
  ...extra,
});

describe('validateZone: worked examples', () => {
  it('lists the issues of a new zone with one plain light in the documented order', () => {
    const data = newZoneData(1, 'Salon');
    data.devices!.lights!.push(newLight());
    const issues = validateZone('Salon', 'Salon', data);
    expect(issues.map(({ id, path, field, severity }) => [id, path, field, severity])).toEqual([
      ['Salon-ws_url', 'Salon', 'ws_url', 'error'],
      ['Salon-light-0-power_on', 'Salon > Lights > Nouvelle lumière', 'power_on', 'error'],
      ['Salon-light-0-power_off', 'Salon > Lights > Nouvelle lumière', 'power_off', 'error'],
      ['Salon-light-0-intensity', 'Salon > Lights > Nouvelle lumière', 'intensity', 'warning'],
      ['Salon-global-power_on', 'Salon > Global', 'power_on', 'warning'],
      ['Salon-global-power_off', 'Salon > Global', 'power_off', 'warning'],
    ]);
    expect(issues[0]).toEqual({
      id: 'Salon-ws_url',
      path: 'Salon',
      field: 'ws_url',
      message: 'URL WebSocket manquante',
      severity: 'error',
      zoneFilename: 'Salon',
    });
    expect(Object.keys(issues[0]!)).toEqual(['id', 'path', 'field', 'message', 'severity', 'zoneFilename']);
    expect(countIssues(issues)).toEqual({ errors: 3, warnings: 3 });
  });

  it('gives a new zone file one error and two warnings', () => {
    expect(countIssues(run(newZoneData(3, 'Salon')))).toEqual({ errors: 1, warnings: 2 });
  });

  it.each([
    ['plain light', 'lights', newLight(), 2, 1],
    ['RGB light', 'lights', newRgbLight(), 5, 1],
    ['blind', 'blinds', newBlind(), 3, 0],
    ['audio zone', 'audio_zones', newAudioZone(), 1, 0],
    ['video zone', 'video_zones', newVideoZone(), 1, 0],
    ['video zone with a new source', 'video_zones', { ...newVideoZone(), sources: [newVideoSource(1)] }, 1, 0],
    ['HVAC unit', 'hvac', newHVAC(), 1, 0],
    ['light preset', 'light_presets', newLightPreset(), 1, 0],
  ])('a template %s gives %#', (_name, list, record, errors, warnings) => {
    expect(countIssues(run(zone({ [list]: [record] })))).toEqual({ errors, warnings });
  });
});

describe('validateZone: every rule with its message', () => {
  const fullZone = zone({
    lights: [{ is_rgb: true, commands: {} }],
    blinds: [{ commands: {} }],
    audio_zones: [{}],
    video_zones: [{ sources: [{}] }],
    hvac: [{}],
    light_presets: [{}],
    global: {},
  });

  it('reports each finding with its id, field, severity and French message, in rule order', () => {
    const found = run({ ...fullZone, room_name: '', ws_url: '', zone_id: null }).map((i) => [
      i.id,
      i.field,
      i.severity,
      i.message,
    ]);
    expect(found).toEqual([
      ['salon-room_name', 'room_name', 'error', 'Nom de la pièce manquant'],
      ['salon-ws_url', 'ws_url', 'error', 'URL WebSocket manquante'],
      ['salon-zone_id', 'zone_id', 'error', 'ID de zone manquant'],
      ['salon-light-0-name', 'name', 'warning', 'Nom manquant'],
      ['salon-light-0-power_on', 'power_on', 'error', "ID Crestron 'power_on' manquant"],
      ['salon-light-0-power_off', 'power_off', 'error', "ID Crestron 'power_off' manquant"],
      ['salon-light-0-intensity', 'intensity', 'warning', "ID Crestron 'intensity' manquant"],
      ['salon-light-0-red', 'red', 'error', "Lumière RGB : ID 'red' manquant"],
      ['salon-light-0-green', 'green', 'error', "Lumière RGB : ID 'green' manquant"],
      ['salon-light-0-blue', 'blue', 'error', "Lumière RGB : ID 'blue' manquant"],
      ['salon-blind-0-name', 'name', 'warning', 'Nom manquant'],
      ['salon-blind-0-up', 'up', 'error', "ID Crestron 'up' manquant"],
      ['salon-blind-0-stop', 'stop', 'error', "ID Crestron 'stop' manquant"],
      ['salon-blind-0-down', 'down', 'error', "ID Crestron 'down' manquant"],
      ['salon-audio-0-name', 'name', 'warning', 'Nom manquant'],
      ['salon-audio-0-volume', 'volume', 'error', "ID Crestron 'volume' manquant"],
      ['salon-video-0-name', 'name', 'warning', 'Nom manquant'],
      ['salon-video-0-source_select', 'source_select', 'error', "ID Crestron 'source_select' manquant"],
      ['salon-video-0-source-0-id', 'id', 'error', 'ID de source manquant'],
      ['salon-video-0-source-0-name', 'name', 'warning', 'Nom de source manquant'],
      ['salon-hvac-0-name', 'name', 'warning', 'Nom manquant'],
      ['salon-hvac-0-setpoint', 'setpoint_temperature', 'error', "ID Crestron 'setpoint_temperature' manquant"],
      ['salon-preset-0-name', 'name', 'warning', 'Nom du preset manquant'],
      ['salon-preset-0-join_id', 'join_id', 'error', "ID Crestron 'join_id' manquant"],
      ['salon-preset-0-icon', 'icon', 'warning', 'Icône SF Symbol manquante'],
      ['salon-global-power_on', 'power_on', 'warning', "ID Crestron 'power_on' global manquant"],
      ['salon-global-power_off', 'power_off', 'warning', "ID Crestron 'power_off' global manquant"],
    ]);
  });

  it('builds paths from the zone name, English category words and fallback labels', () => {
    const paths = [...new Set(run(fullZone).map((i) => i.path))];
    expect(paths).toEqual([
      'Salon > Lights > Lumière #1',
      'Salon > Blinds > Store #1',
      'Salon > Audio > Audio #1',
      'Salon > Video > Video #1',
      'Salon > Video > Video #1 > Source #1',
      'Salon > HVAC > HVAC #1',
      'Salon > Presets > Preset #1',
      'Salon > Global',
    ]);
    expect(run(fullZone).every((i) => i.zoneFilename === 'salon')).toBe(true);
  });

  it('never gives two findings of one zone the same id', () => {
    const twice = zone({
      lights: [{ is_rgb: 1 }, {}],
      blinds: [{}, {}],
      audio_zones: [{}, {}],
      video_zones: [{ sources: [{}, {}] }, { sources: [{}] }],
      hvac: [{}, {}],
      light_presets: [{}, {}],
      global: {},
    });
    const found = ids({ ...twice, room_name: null, ws_url: 'http://x', zone_id: undefined });
    expect(new Set(found).size).toBe(found.length);
    expect(found).toContain('salon-ws_url-invalid');
    expect(found.filter((id) => id.startsWith('salon-global'))).toEqual([
      'salon-global-power_on',
      'salon-global-power_off',
    ]);
  });
});

describe('validateZone: the three tests', () => {
  it.each([
    ['0', 0, false],
    ['a positive number', 12, false],
    ['a text of digits', '12', false],
    ['a text without digits', 'x', false],
    ['true', true, false],
    ['an object', {}, false],
    ['a list', [], false],
    ['null', null, true],
    ['false', false, true],
    ['the empty text', '', true],
    ['NaN', Number.NaN, true],
  ])('a join holding %s is missing: %s', (_name, value, missing) => {
    expect(ids(zone({ lights: [light({}, { intensity: value })] })).includes('salon-light-0-intensity')).toBe(missing);
  });

  it.each([
    ['commands absent', { name: 'L' }],
    ['commands a text', { name: 'L', commands: 'abc' }],
    ['commands a list', { name: 'L', commands: [1] }],
    ['group a number', { name: 'L', commands: { digital: 5, ushort: 5 } }],
    ['group null', { name: 'L', commands: { digital: null, ushort: null } }],
  ])('a join is missing when %s', (_name, record) => {
    expect(ids(zone({ lights: [record] }))).toEqual([
      'salon-light-0-power_on',
      'salon-light-0-power_off',
      'salon-light-0-intensity',
    ]);
  });

  it.each([
    ['0', 0, false],
    ['false', false, false],
    ['the empty text', '', false],
    ['null', null, true],
    ['absent', undefined, true],
  ])('an id holding %s is missing: %s', (_name, value, missing) => {
    const data = {
      ...zone({
        video_zones: [{ name: 'V', commands: { ushort: { source_select: 1 } }, sources: [{ name: 'S', id: value }] }],
        light_presets: [{ name: 'P', icon: 'i', join_id: value }],
      }),
      zone_id: value,
    };
    expect(ids(data)).toEqual(missing ? ['salon-zone_id', 'salon-video-0-source-0-id', 'salon-preset-0-join_id'] : []);
  });

  it.each([
    ['blanks', '   ', true],
    ['tabs and line ends', '\t\n\r\u000b\f', true],
    ['no-break space, BOM and U+2028/2029', '\u00a0\ufeff\u2028\u2029\u3000', true],
    ['0', 0, true],
    ['false', false, true],
    ['null', null, true],
    ['a text', ' a ', false],
    ['a zero-width space (not white space)', '\u200b', false],
  ])('a name holding %s is missing: %s', (_name, value, missing) => {
    expect(ids(zone({ lights: [light({ name: value })] })).includes('salon-light-0-name')).toBe(missing);
  });
});

describe('validateZone: zone fields', () => {
  it.each([
    ['blanks', '   ', ['salon-ws_url']],
    ['a leading blank', ' ws://host', ['salon-ws_url-invalid']],
    ['a scheme in capitals', 'WS://host', ['salon-ws_url-invalid']],
    ['another scheme', 'http://host', ['salon-ws_url-invalid']],
    ['"ws://" alone', 'ws://', []],
    ['"wss://" alone', 'wss://', []],
    ['absent', undefined, ['salon-ws_url']],
  ])('a ws_url of %s gives %j', (_name, url, expected) => {
    expect(ids({ zone_id: 1, room_name: 'Salon', ws_url: url })).toEqual(expected);
  });

  it('gives the invalid URL as a warning on the ws_url field', () => {
    expect(run({ zone_id: 1, room_name: 'Salon', ws_url: 'http://x' })[0]).toMatchObject({
      field: 'ws_url',
      severity: 'warning',
      message: 'URL WebSocket invalide (doit commencer par ws:// ou wss://)',
    });
  });

  it.each([
    ['no devices member', { zone_id: 1, room_name: 'Salon', ws_url: 'ws://x' }],
    ['an empty devices object', zone({})],
    ['devices that is a text', zone('lights')],
    ['devices that is a list', zone([[{}]])],
    ['devices that is not set', zone(0)],
    [
      'every list not set',
      zone({ lights: null, blinds: false, audio_zones: 0, video_zones: '', hvac: null, light_presets: null }),
    ],
  ])('%s gives no device finding', (_name, data) => {
    expect(run(data)).toEqual([]);
  });

  it.each([
    ['a list', []],
    ['a text', 'abc'],
    ['a number', 7],
    ['false', false],
    ['true', true],
  ])('zone data that is %s gives the three zone-level errors', (_name, data) => {
    expect(ids(data)).toEqual(['salon-room_name', 'salon-ws_url', 'salon-zone_id']);
  });
});

describe('validateZone: devices', () => {
  it('labels a device with its name unchanged, blanks included, else by its 1-based position', () => {
    const found = run(zone({ lights: [light({ name: '   ' }), light(), light(), light({ name: '' })] }));
    expect(found.map((i) => i.path)).toEqual(['Salon > Lights >    ', 'Salon > Lights > Lumière #4']);
    expect(found.map((i) => i.id)).toEqual(['salon-light-0-name', 'salon-light-3-name']);
  });

  it.each([
    ['false', false, [], []],
    ['absent', undefined, [], []],
    ['true, every colour 0', true, [], ['red', 'green', 'blue']],
    ['true, colours absent', true, ['red', 'green', 'blue'], []],
    ['a text', 'yes', ['green', 'blue'], ['red']],
  ])('is_rgb %s', (_name, isRgb, expected, present) => {
    const ushort: Record<string, unknown> = { intensity: 1 };
    for (const key of present) ushort[key] = 0;
    expect(ids(zone({ lights: [light({ is_rgb: isRgb }, ushort)] }))).toEqual(
      expected.map((c) => `salon-light-0-${c}`),
    );
  });

  it('names an unnamed source of an unnamed video zone by both positions', () => {
    const found = run(
      zone({ video_zones: [{ commands: { ushort: { source_select: 4 } }, sources: [{ id: 1, name: 'TV' }, {}] }] }),
    );
    const sourceIssue = found.find((i) => i.field === 'id')!;
    expect(sourceIssue.path.endsWith('Video > Video #1 > Source #2')).toBe(true);
    expect(sourceIssue.id.endsWith('-video-0-source-1-id')).toBe(true);
  });

  it('puts light presets after HVAC units and the global commands last', () => {
    const order = ids(zone({ light_presets: [{}], global: {}, hvac: [{}], lights: [{ name: 'x' }] })).map(
      (id) => id.split('-')[1],
    );
    expect([...new Set(order)]).toEqual(['light', 'hvac', 'preset', 'global']);
  });

  it.each([
    ['a number', 5],
    ['a text', 'abc'],
    ['a list', [1, 2]],
    ['true', true],
  ])('reads a list element that is %s as a record without members', (_name, element) => {
    expect(ids(zone({ lights: [element] }))).toEqual([
      'salon-light-0-name',
      'salon-light-0-power_on',
      'salon-light-0-power_off',
      'salon-light-0-intensity',
    ]);
  });

  it.each([
    ['an empty object', {}],
    ['true', true],
    ['a number', 3],
    ['a list', []],
    ['an object with length 0', { length: 0 }],
  ])('passes over sources that are %s', (_name, sources) => {
    expect(ids(zone({ video_zones: [{ name: 'V', commands: { ushort: { source_select: 1 } }, sources }] }))).toEqual(
      [],
    );
  });

  it.each([
    ['true', true],
    ['a text', 'on'],
    ['a list', []],
  ])('gives both global warnings for a global that is %s', (_name, global) => {
    expect(ids(zone({ global }))).toEqual(['salon-global-power_on', 'salon-global-power_off']);
  });

  it('keeps paths texts for a zone name that is not one', () => {
    const found = validateZone(42 as unknown as string, 'z', { devices: { global: {} } });
    expect(found.map((i) => i.path)).toEqual(['42', '42', '42', '42 > Global', '42 > Global']);
    expect(validateZone(null as unknown as string, 'z', { zone_id: 1, room_name: 'a', ws_url: 'ws://' })).toEqual([]);
  });
});

describe('validateZone: shapes on which it gives up', () => {
  it.each([
    ['null zone data', null],
    ['a room_name that is a number', { room_name: 5, ws_url: 'ws://x', zone_id: 1 }],
    ['a ws_url that is true', { room_name: 'a', ws_url: true, zone_id: 1 }],
    ['a ws_url that is an object', { room_name: 'a', ws_url: {}, zone_id: 1 }],
    ['lights that is an object', zone({ lights: {} })],
    ['hvac that is a text', zone({ hvac: 'x' })],
    ['light_presets that is a number', zone({ light_presets: 3 })],
    ['a null light', zone({ lights: [null] })],
    ['a null blind', zone({ blinds: [null] })],
    ['a null audio zone', zone({ audio_zones: [null] })],
    ['a null video zone', zone({ video_zones: [null] })],
    ['a null HVAC unit', zone({ hvac: [null] })],
    ['a null preset', zone({ light_presets: [null] })],
    ['a null source', zone({ video_zones: [{ sources: [null] }] })],
    ['a device name that is a number', zone({ blinds: [{ name: 5 }] })],
    ['a device name that is true', zone({ audio_zones: [{ name: true }] })],
    ['a source name that is an object', zone({ video_zones: [{ sources: [{ name: {} }] }] })],
    ['a preset icon that is a list', zone({ light_presets: [{ name: 'p', icon: ['x'] }] })],
    ['sources that is a non-empty text', zone({ video_zones: [{ sources: 'abc' }] })],
    ['sources that is an object with a positive length', zone({ video_zones: [{ sources: { length: 2 } }] })],
    [
      'sources whose length has no number form',
      zone({ video_zones: [{ sources: { length: { toString: 1, valueOf: null } } }] }),
    ],
  ])('%s', (_name, data) => {
    expect(() => run(data)).toThrow(ZoneShapeError);
  });
});

describe('validateZone is pure', () => {
  it('returns a new list each time and changes nothing', () => {
    const data = newZoneData(1, 'Salon');
    data.devices!.lights!.push(newRgbLight());
    const before = JSON.stringify(data);
    const first = run(data);
    const second = run(data);
    expect(first).not.toBe(second);
    expect(first).toEqual(second);
    expect(JSON.stringify(data)).toBe(before);
  });
});

describe('countIssues and isWebSocketUrl', () => {
  it('counts only the exact severities', () => {
    const issue = (severity: string) => ({ severity }) as ValidationIssue;
    expect(countIssues([issue('error'), issue('warning'), issue('error'), issue('Error'), issue('info')])).toEqual({
      errors: 2,
      warnings: 1,
    });
    expect(countIssues([])).toEqual({ errors: 0, warnings: 0 });
  });

  it.each([
    ['ws://x', true],
    ['wss://x', true],
    ['ws:/x', false],
    ['WSS://x', false],
    [' ws://x', false],
    ['', false],
  ])('isWebSocketUrl(%j) is %s', (text, expected) => {
    expect(isWebSocketUrl(text)).toBe(expected);
  });
});

describe('prepareRemoval', () => {
  // Two unnamed lights, whose labels hold their places, then a named one.
  const lights = [{ name: '' }, { name: '' }, { name: 'C' }];
  const data = { zone_id: 1, room_name: 'R', ws_url: 'ws://h', devices: { lights } };

  it.each([
    ['the removal asked for', 0, 0, 'Salon'],
    ['another removal', 0, 1, 'Salon'],
    ['the removal asked for, after the zone was renamed', 0, 0, 'Cuisine'],
  ])('only saves work: %s gives the issues of a first validation', (_label, asked, removed, nameThen) => {
    const before = structuredClone(data);
    validateZone('Salon', 'salon', before);
    prepareRemoval('Salon', 'salon', before, 'lights', asked);
    if (nameThen !== 'Salon') validateZone(nameThen, 'salon', before);
    const after = { ...before, devices: { lights: before.devices.lights.filter((_, i) => i !== removed) } };
    expect(validateZone(nameThen, 'salon', after, before)).toEqual(
      validateZone(nameThen, 'salon', structuredClone(after)),
    );
  });
});
