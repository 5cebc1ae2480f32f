import { beforeEach, describe, expect, it, vi } from 'vitest';
import { trackDeviceAdded } from '../analytics';
import { memberOrder, parseJson, stringifyJson } from './json';
import { DeviceMutations, applyDeviceChange, collectIssues, deviceChanges, nextSourceId } from './mutations';
import {
  newAudioZone,
  newBlind,
  newHVAC,
  newLight,
  newLightPreset,
  newVideoSource,
  newVideoZone,
  newZoneData,
} from './records';
import type {
  HVACUnit,
  LoadedZone,
  LoadedZonesMap,
  ReadonlyLoadedZones,
  ValidationIssue,
  ZoneData,
  ZoneDevices,
} from './records';
import { validateZone } from './validation';

vi.mock('../analytics', () => ({ trackDeviceAdded: vi.fn() }));

function loaded(id: number, filename: string, data: unknown): LoadedZone {
  const config = { id, name: filename.toUpperCase(), filename, icon: 'house.fill' };
  return { config, data: data as ZoneData, errors: validateZone(config.name, filename, data), isLoaded: true };
}

const failed = (id: number): LoadedZone => ({
  config: { id, name: 'Broken', filename: 'broken', icon: 'x' },
  data: null,
  errors: [],
  isLoaded: false,
  loadError: 'JSON invalide dans broken.json',
});

const mapOf = (...zones: LoadedZone[]): LoadedZonesMap => new Map(zones.map((zone) => [zone.config.id, zone]));

/** The zone's data of zone 1 with the given devices. */
const withDevices = (devices: unknown): unknown => ({ ...newZoneData(1, 'A'), ws_url: 'ws://a', devices });

const devicesOf = (map: ReadonlyLoadedZones, id = 1): Record<string, unknown> =>
  (map.get(id)!.data as unknown as { devices: Record<string, unknown> }).devices;

/** A store that applies updaters at once, like the latest-state setter of the project store. */
function fakeStore(initial: LoadedZonesMap) {
  const state = { loadedZones: initial, allErrors: [] as ValidationIssue[], hasUnsavedChanges: false };
  const setLoadedZones = vi.fn((update: (latest: ReadonlyLoadedZones) => LoadedZonesMap) => {
    state.loadedZones = update(state.loadedZones);
  });
  const setAllErrors = vi.fn((issues: ValidationIssue[]) => {
    state.allErrors = issues;
  });
  const setHasUnsavedChanges = vi.fn((value: boolean) => {
    state.hasUnsavedChanges = value;
  });
  return { state, setLoadedZones, setAllErrors, setHasUnsavedChanges };
}

function bind(initial: LoadedZonesMap, latest: 'map' | 'getter' = 'map') {
  const store = fakeStore(initial);
  const source = latest === 'map' ? initial : () => store.state.loadedZones;
  const ops = DeviceMutations(source, store.setLoadedZones, store.setAllErrors, store.setHasUnsavedChanges);
  return { store, ops };
}

beforeEach(() => {
  vi.mocked(trackDeviceAdded).mockClear();
});

describe('DeviceMutations', () => {
  type Ops = ReturnType<typeof DeviceMutations>;
  type Step = (ops: Ops) => void;
  // One record in every list, so a change that reaches the wrong list shows.
  const everyList = () =>
    withDevices({
      lights: [newLight()],
      light_presets: [newLightPreset()],
      blinds: [newBlind()],
      audio_zones: [newAudioZone()],
      video_zones: [newVideoZone()],
      hvac: [newHVAC()],
      global: { commands: { digital: { power_on: 1 } } },
    });

  // list, template, add, rename the added record, set one of its joins [group, key], delete the first.
  it.each<[string, () => unknown, Step, Step, Step | null, [string, string] | null, Step]>([
    [
      'lights',
      newLight,
      (o) => o.addLight(1),
      (o) => o.updateLight(1, 1, { name: 'X' }),
      (o) => o.updateLightCommand(1, 1, 'ushort', 'red', 7),
      ['ushort', 'red'],
      (o) => o.deleteLight(1, 0),
    ],
    [
      'light_presets',
      newLightPreset,
      (o) => o.addLightPreset(1),
      (o) => o.updateLightPreset(1, 1, { name: 'X' }),
      null,
      null,
      (o) => o.deleteLightPreset(1, 0),
    ],
    [
      'blinds',
      newBlind,
      (o) => o.addBlind(1),
      (o) => o.updateBlind(1, 1, { name: 'X' }),
      (o) => o.updateBlindCommand(1, 1, 'up', 7),
      ['digital', 'up'],
      (o) => o.deleteBlind(1, 0),
    ],
    [
      'audio_zones',
      newAudioZone,
      (o) => o.addAudioZone(1),
      (o) => o.updateAudioZone(1, 1, { name: 'X' }),
      (o) => o.updateAudioCommand(1, 1, 'digital', 'mute_toggle', 7),
      ['digital', 'mute_toggle'],
      (o) => o.deleteAudioZone(1, 0),
    ],
    [
      'video_zones',
      newVideoZone,
      (o) => o.addVideoZone(1),
      (o) => o.updateVideoZone(1, 1, { name: 'X' }),
      (o) => o.updateVideoCommand(1, 1, 'ushort', 'source_select', 7),
      ['ushort', 'source_select'],
      (o) => o.deleteVideoZone(1, 0),
    ],
    [
      'hvac',
      newHVAC,
      (o) => o.addHVAC(1),
      (o) => o.updateHVAC(1, 1, { name: 'X' }),
      (o) => o.updateHVACCommand(1, 1, 'current_temperature', 7),
      ['ushort', 'current_temperature'],
      (o) => o.deleteHVAC(1, 0),
    ],
  ])(
    '%s: add, update, set a join and delete change that list only',
    (list, template, add, rename, join, joinAt, remove) => {
      const { ops, store } = bind(mapOf(loaded(1, 'a', everyList())));
      const before = devicesOf(store.state.loadedZones);
      const others = () => Object.entries(devicesOf(store.state.loadedZones)).filter(([key]) => key !== list);
      const records = () => devicesOf(store.state.loadedZones)[list] as Array<Record<string, any>>;

      add(ops);
      expect(records()).toEqual([...(before[list] as unknown[]), template()]);
      rename(ops);
      expect(records()[1]!.name).toBe('X');
      if (join && joinAt) {
        join(ops);
        expect(records()[1]!.commands[joinAt[0]][joinAt[1]]).toBe(7);
      }
      remove(ops);
      expect(records()).toHaveLength(1);
      expect(records()[0]!.name).toBe('X');
      // Every other member is the very one it was.
      for (const [key, value] of others()) expect(value, key).toBe(before[key]);
      expect(store.state.allErrors).toEqual(store.state.loadedZones.get(1)!.errors);
    },
  );

  it('sets a global join and leaves every list as it was', () => {
    const { ops, store } = bind(mapOf(loaded(1, 'a', everyList())));
    const before = devicesOf(store.state.loadedZones);
    ops.updateGlobalCommand(1, 'power_off', 7);
    const after = devicesOf(store.state.loadedZones);
    expect(after.global).toEqual({ commands: { digital: { power_on: 1, power_off: 7 } } });
    for (const key of Object.keys(before).filter((k) => k !== 'global')) expect(after[key], key).toBe(before[key]);
  });

  it('adds, updates and deletes the sources of the video zone named, in video_zones only', () => {
    const { ops, store } = bind(mapOf(loaded(1, 'a', everyList())));
    ops.addVideoZone(1);
    const before = devicesOf(store.state.loadedZones);
    ops.addVideoSource(1, 1);
    ops.addVideoSource(1, 1);
    ops.updateVideoSource(1, 1, 0, { name: 'TV' });
    ops.deleteVideoSource(1, 1, 1);
    const after = devicesOf(store.state.loadedZones);
    const zones = after.video_zones as Array<{ sources: Array<{ id: number; name: string }> }>;
    expect(zones[0]).toBe((before.video_zones as unknown[])[0]);
    expect(zones[1]!.sources.map((source) => [source.id, source.name])).toEqual([[1, 'TV']]);
    for (const key of Object.keys(before).filter((k) => k !== 'video_zones')) expect(after[key], key).toBe(before[key]);
  });

  type Call = (ops: ReturnType<typeof DeviceMutations>) => void;
  const additions: Array<[string, Call, string | null]> = [
    ['addLight', (o) => o.addLight(1), 'light'],
    ['addLight(false)', (o) => o.addLight(1, false), 'light'],
    ['addLight(true)', (o) => o.addLight(1, true), 'light_rgb'],
    ['addBlind', (o) => o.addBlind(1), 'blind'],
    ['addAudioZone', (o) => o.addAudioZone(1), 'audio'],
    ['addVideoZone', (o) => o.addVideoZone(1), 'video'],
    ['addHVAC', (o) => o.addHVAC(1), 'hvac'],
    ['addLightPreset', (o) => o.addLightPreset(1), 'light_preset'],
    ['addVideoSource', (o) => o.addVideoSource(1, 0), null],
    ['updateLight', (o) => o.updateLight(1, 0, { name: 'x' }), null],
    ['deleteBlind', (o) => o.deleteBlind(1, 0), null],
    ['updateGlobalCommand', (o) => o.updateGlobalCommand(1, 'power_on', 3), null],
  ];

  it.each(additions)('%s reports device_added only for a device addition', (_name, call, deviceType) => {
    const { ops, store } = bind(mapOf(loaded(1, 'a', withDevices({ video_zones: [newVideoZone()] }))));
    call(ops);
    expect(vi.mocked(trackDeviceAdded).mock.calls).toEqual(deviceType === null ? [] : [[deviceType]]);
    expect(store.state.hasUnsavedChanges).toBe(true);
    expect(store.setLoadedZones).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['a zone whose file failed to load', mapOf(loaded(1, 'a', withDevices({})), failed(2))],
    ['an unknown zone id', mapOf(loaded(1, 'a', withDevices({})))],
  ])('on %s changes no data, keeps the issues and still marks the project and reports', (_name, initial) => {
    const { ops, store } = bind(initial);
    store.state.allErrors = collectIssues(initial);
    ops.addHVAC(2);
    ops.updateLight(2, 0, { name: 'x' });
    expect(store.state.loadedZones).not.toBe(initial);
    expect([...store.state.loadedZones]).toEqual([...initial]);
    expect(store.state.allErrors).toEqual(collectIssues(initial));
    expect(store.state.hasUnsavedChanges).toBe(true);
    expect(vi.mocked(trackDeviceAdded).mock.calls).toEqual([['hvac']]);
  });

  it('rebuilds allErrors from every zone in map order after each change', () => {
    const initial = mapOf(loaded(1, 'a', withDevices({})), loaded(2, 'b', withDevices({})), failed(3));
    const { ops, store } = bind(initial);
    ops.addLight(2, true);
    ops.addBlind(1);
    const zones = [...store.state.loadedZones.values()];
    expect(store.state.allErrors).toEqual(zones.flatMap((zone) => zone.errors));
    expect(store.state.allErrors.map((issue) => issue.id)).toEqual([
      'a-blind-0-up',
      'a-blind-0-stop',
      'a-blind-0-down',
      'b-light-0-power_on',
      'b-light-0-power_off',
      'b-light-0-intensity',
      'b-light-0-red',
      'b-light-0-green',
      'b-light-0-blue',
    ]);
  });

  it.each(['map', 'getter'] as const)('builds on earlier operations whether given the %s', (latest) => {
    const { ops, store } = bind(mapOf(loaded(1, 'a', withDevices({ video_zones: [newVideoZone()] }))), latest);
    ops.addBlind(1);
    ops.updateBlind(1, 0, { name: 'Volet' });
    ops.addVideoSource(1, 0);
    ops.addVideoSource(1, 0);
    const devices = devicesOf(store.state.loadedZones) as {
      blinds: Array<{ name: string }>;
      video_zones: Array<{ sources: Array<{ id: number }> }>;
    };
    expect(devices.blinds.map((blind) => blind.name)).toEqual(['Volet']);
    // The second addition sees the first even though the operations were bound to the old map.
    expect(devices.video_zones[0]!.sources.map((source) => source.id)).toEqual([1, 2]);
  });
});

describe('device changes on the loaded zones map', () => {
  it('addLight(true) creates lights as the last member of devices, with 5 errors and 1 warning more', () => {
    const before = mapOf(
      loaded(1, 'a', withDevices({ blinds: [], global: { commands: { digital: { power_on: 1, power_off: 2 } } } })),
    );
    const after = deviceChanges.addLight(before, 1, true);
    const devices = devicesOf(after);
    expect(Object.keys(devices)).toEqual(['blinds', 'global', 'lights']);
    expect(devices.lights).toEqual([
      {
        ...newLight(),
        name: 'Lumière RGB',
        is_rgb: true,
        commands: {
          digital: { power_on: null, power_off: null },
          ushort: { intensity: null, red: null, green: null, blue: null },
        },
      },
    ]);
    const added = { errors: 0, warnings: 0 };
    for (const issue of after.get(1)!.errors) added[issue.severity === 'error' ? 'errors' : 'warnings']++;
    expect(added).toEqual({ errors: 5, warnings: 1 });
  });

  it('addBlind on data without devices adds devices last, holding only the blind list', () => {
    const after = deviceChanges.addBlind(
      mapOf(loaded(1, 'a', { zone_id: 1, room_name: 'A', ws_url: 'ws://a', extra: true })),
      1,
    );
    const data = after.get(1)!.data as unknown as Record<string, unknown>;
    expect(Object.keys(data)).toEqual(['zone_id', 'room_name', 'ws_url', 'extra', 'devices']);
    expect(data.devices).toEqual({ blinds: [newBlind()] });
  });

  it.each([
    ['null', null],
    ['false', false],
    ['a text', 'abc'],
    ['a list', [1, 2]],
  ])('treats devices that is %s as empty, keeping its place', (_name, devices) => {
    const after = deviceChanges.addHVAC(mapOf(loaded(1, 'a', { zone_id: 1, devices, room_name: 'A' })), 1);
    const data = after.get(1)!.data as unknown as Record<string, unknown>;
    expect(Object.keys(data)).toEqual(['zone_id', 'devices', 'room_name']);
    expect(data.devices).toEqual({ hvac: [newHVAC()] });
  });

  it.each([
    ['a list', [1]],
    ['a text', 'zone'],
    ['a number', 5],
  ])('treats zone data that is %s as an empty record', (_name, data) => {
    const after = deviceChanges.addBlind(mapOf(loaded(1, 'a', data)), 1);
    expect(after.get(1)!.data).toEqual({ devices: { blinds: [newBlind()] } });
  });

  it('updateLightCommand adds red after intensity and keeps intensity first when set again', () => {
    let map = mapOf(loaded(1, 'a', withDevices({ lights: [newLight()] })));
    map = deviceChanges.updateLightCommand(map, 1, 0, 'ushort', 'red', 7);
    map = deviceChanges.updateLightCommand(map, 1, 0, 'ushort', 'intensity', 0);
    const light = (devicesOf(map).lights as Array<{ commands: { ushort: object } }>)[0]!;
    expect(light.commands.ushort).toEqual({ intensity: 0, red: 7 });
    expect(Object.keys(light.commands.ushort)).toEqual(['intensity', 'red']);
  });

  it.each([
    ['commands absent', { name: 'L' }, { name: 'L', commands: { ushort: { red: 1 } } }],
    [
      'group absent',
      { commands: { digital: {} }, name: 'L' },
      { commands: { digital: {}, ushort: { red: 1 } }, name: 'L' },
    ],
    ['commands a text', { name: 'L', commands: 'abc' }, { name: 'L', commands: { ushort: { red: 1 } } }],
    ['group a list', { name: 'L', commands: { ushort: [5] } }, { name: 'L', commands: { ushort: { red: 1 } } }],
    ['record a text', 'lamp', { commands: { ushort: { red: 1 } } }],
    ['record a list', [1], { commands: { ushort: { red: 1 } } }],
  ])('a command change creates what is missing at the end, %s treated as empty', (_name, record, expected) => {
    const after = deviceChanges.updateLightCommand(
      mapOf(loaded(1, 'a', withDevices({ lights: [record] }))),
      1,
      0,
      'ushort',
      'red',
      1,
    );
    const light = (devicesOf(after).lights as unknown[])[0];
    expect(JSON.stringify(light)).toBe(JSON.stringify(expected));
  });

  it('keeps the group fixed for blind, HVAC and global commands', () => {
    let map = mapOf(loaded(1, 'a', withDevices({ blinds: [{ name: 'B' }], hvac: [{ name: 'H' }] })));
    map = deviceChanges.updateBlindCommand(map, 1, 0, 'up', 3);
    map = deviceChanges.updateHVACCommand(map, 1, 0, 'setpoint_temperature', 21);
    map = deviceChanges.updateGlobalCommand(map, 1, 'power_off', 9);
    expect(devicesOf(map)).toEqual({
      blinds: [{ name: 'B', commands: { digital: { up: 3 } } }],
      hvac: [{ name: 'H', commands: { ushort: { setpoint_temperature: 21 } } }],
      global: { commands: { digital: { power_off: 9 } } },
    });
  });

  it.each([
    ['absent', {}],
    ['a text', { global: 'on' }],
    ['true', { global: true }],
  ])(
    'updateGlobalCommand with global %s creates global, commands and digital holding only the key',
    (_name, devices) => {
      const after = deviceChanges.updateGlobalCommand(
        mapOf(loaded(1, 'a', withDevices({ lights: [], ...devices }))),
        1,
        'power_on',
        4,
      );
      expect(devicesOf(after)).toEqual({ lights: [], global: { commands: { digital: { power_on: 4 } } } });
    },
  );

  it('merges a partial shallowly: existing members keep their place, new ones go last', () => {
    const record = { icon: 'a', name: 'P', join_id: 1, extra: { keep: true } };
    const after = deviceChanges.updateLightPreset(
      mapOf(loaded(1, 'a', withDevices({ light_presets: [record] }))),
      1,
      0,
      {
        join_id: null,
        note: 'n',
        name: 'Q',
      } as never,
    );
    const merged = (devicesOf(after).light_presets as object[])[0]!;
    expect(memberOrder(merged)).toEqual(['icon', 'name', 'join_id', 'extra', 'note']);
    expect(merged).toEqual({ icon: 'a', name: 'Q', join_id: null, extra: { keep: true }, note: 'n' });
    expect((merged as typeof record).extra).toBe(record.extra);
  });

  it('deleteHVAC at 0 of two moves the second up; its ids and label follow', () => {
    const before = mapOf(loaded(1, 'a', withDevices({ hvac: [newHVAC(), { commands: {} }] })));
    expect(before.get(1)!.errors.map((i) => i.id)).toContain('a-hvac-1-setpoint');
    const after = deviceChanges.deleteHVAC(before, 1, 0);
    expect(devicesOf(after).hvac).toEqual([{ commands: {} }]);
    const hvacIssues = after.get(1)!.errors.filter((i) => i.id.includes('hvac'));
    expect(hvacIssues.map((i) => [i.id, i.path])).toEqual([
      ['a-hvac-0-name', 'A > HVAC > HVAC #1'],
      ['a-hvac-0-setpoint', 'A > HVAC > HVAC #1'],
    ]);
  });

  type Change = (map: ReadonlyLoadedZones) => LoadedZonesMap;
  const outOfRange: Array<[string, Change]> = [
    ['updateBlind index 5 of 2', (m) => deviceChanges.updateBlind(m, 1, 5, { name: 'x' })],
    ['updateBlind index -1', (m) => deviceChanges.updateBlind(m, 1, -1, { name: 'x' })],
    ['updateBlindCommand index 2', (m) => deviceChanges.updateBlindCommand(m, 1, 2, 'up', 1)],
    ['deleteBlind index 2', (m) => deviceChanges.deleteBlind(m, 1, 2)],
    ['deleteBlind index 0.5', (m) => deviceChanges.deleteBlind(m, 1, 0.5)],
  ];

  it.each(outOfRange)('%s changes no blind but rebuilds the list and validates again', (_name, change) => {
    const blinds = [newBlind(), newBlind()];
    const before = mapOf(loaded(1, 'a', withDevices({ blinds })));
    const after = change(before);
    expect(devicesOf(after).blinds).not.toBe(blinds);
    expect(devicesOf(after).blinds).toEqual(blinds);
    expect(after.get(1)!.errors).not.toBe(before.get(1)!.errors);
    expect(after.get(1)!.errors).toEqual(before.get(1)!.errors);
  });

  it.each([
    ['absent', {}, []],
    ['null', { blinds: null }, []],
    ['false', { blinds: false }, []],
  ])('an update or delete on a blind list that is %s leaves an empty list', (_name, devices, expected) => {
    const map = mapOf(loaded(1, 'a', withDevices(devices)));
    expect(devicesOf(deviceChanges.updateBlind(map, 1, 0, { name: 'x' })).blinds).toEqual(expected);
    expect(devicesOf(deviceChanges.deleteBlind(map, 1, 0)).blinds).toEqual(expected);
  });

  it('copies only the changed path and changes nothing in place', () => {
    const other = loaded(2, 'b', withDevices({ lights: [newLight()] }));
    const lights = [newLight(), newLight()];
    const blinds = [newBlind()];
    const zone = loaded(1, 'a', withDevices({ lights, blinds }));
    const before = mapOf(zone, other);
    const snapshot = stringifyJson(zone.data);
    const after = deviceChanges.updateLightCommand(before, 1, 1, 'digital', 'power_on', 5);
    expect(stringifyJson(zone.data)).toBe(snapshot);
    expect([...after.keys()]).toEqual([1, 2]);
    expect(after.get(2)).toBe(other);
    const changed = after.get(1)!;
    expect(changed).not.toBe(zone);
    expect(changed.config).toBe(zone.config);
    const devices = devicesOf(after) as { lights: typeof lights; blinds: typeof blinds };
    expect(devices.blinds).toBe(blinds);
    expect(devices.lights[0]).toBe(lights[0]);
    expect(devices.lights[1]).not.toBe(lights[1]);
    expect(devices.lights[1]!.commands.ushort).toBe(lights[1]!.commands.ushort);
    expect(devices.lights[1]!.commands.digital).toEqual({ power_on: 5, power_off: null });
  });

  it('keeps the other members of the zone entry', () => {
    const zone = { ...loaded(1, 'a', withDevices({})), note: 'kept' };
    const after = deviceChanges.addBlind(mapOf(zone), 1);
    expect(Object.keys(after.get(1)!)).toEqual(['config', 'data', 'errors', 'isLoaded', 'note']);
  });

  it('writes unknown members back in their places after an edit', () => {
    const text = [
      '{',
      '  "zone_id": 1,',
      '  "custom_root": "r",',
      '  "room_name": "A",',
      '  "ws_url": "ws://a",',
      '  "devices": {',
      '    "custom_devices": [],',
      '    "lights": [',
      '      {',
      '        "name": "L",',
      '        "custom_light": 1,',
      '        "is_rgb": false,',
      '        "commands": {',
      '          "digital": {',
      '            "10": "unknown",',
      '            "power_on": null,',
      '            "power_off": 2',
      '          },',
      '          "ushort": {}',
      '        }',
      '      }',
      '    ]',
      '  }',
      '}',
    ].join('\n');
    const after = deviceChanges.updateLightCommand(
      mapOf(loaded(1, 'a', parseJson(text))),
      1,
      0,
      'digital',
      'power_on',
      0,
    );
    expect(stringifyJson(after.get(1)!.data)).toBe(text.replace('"power_on": null', '"power_on": 0'));
    const cleared = deviceChanges.updateLightCommand(after, 1, 0, 'digital', 'power_off', null);
    expect(stringifyJson(cleared.get(1)!.data)).toContain('"power_off": null');
  });

  it('setting is_rgb adds or removes no colour join', () => {
    let map = mapOf(loaded(1, 'a', withDevices({ lights: [newLight()] })));
    map = deviceChanges.updateLight(map, 1, 0, { is_rgb: true });
    expect(map.get(1)!.errors.map((i) => i.field)).toEqual(expect.arrayContaining(['red', 'green', 'blue']));
    map = deviceChanges.updateLightCommand(map, 1, 0, 'ushort', 'red', 1);
    map = deviceChanges.updateLight(map, 1, 0, { is_rgb: false });
    expect((devicesOf(map).lights as Array<{ commands: object }>)[0]!.commands).toEqual({
      digital: { power_on: null, power_off: null },
      ushort: { intensity: null, red: 1 },
    });
  });
});

describe('video sources', () => {
  const video = (sources?: unknown) =>
    loaded(1, 'a', withDevices({ video_zones: [sources === undefined ? { name: 'V' } : { name: 'V', sources }] }));
  const sourcesOf = (map: ReadonlyLoadedZones) =>
    (devicesOf(map).video_zones as Array<{ sources: unknown }>)[0]!.sources;

  it.each([
    ['ids 1, 5 and 2', [{ id: 1 }, { id: 5 }, { id: 2 }], 6],
    ['no sources member', undefined, 1],
    ['an empty list', [], 1],
    ['sources without ids', [{ name: 'a' }, { id: null }, { id: 0 }], 1],
    ['a text id', [{ id: '9' }, { id: 3 }], 4],
    ['sources that is true', true, 1],
    ['sources that is an object', {}, 1],
  ])('the next source id after %s is %s', (_name, sources, expected) => {
    const map = mapOf(video(sources));
    expect(nextSourceId(map, 1, 0)).toBe(expected);
    expect(sourcesOf(deviceChanges.addVideoSource(map, 1, 0))).toEqual([
      ...(Array.isArray(sources) ? sources : []),
      newVideoSource(expected),
    ]);
  });

  it.each([
    ['an unknown zone', 9, 0],
    ['a video index out of range', 1, 3],
  ])('the next source id for %s is 1', (_name, zoneId, videoIndex) => {
    expect(nextSourceId(mapOf(video([{ id: 4 }])), zoneId, videoIndex)).toBe(1);
  });

  it('takes a deleted highest id again', () => {
    let map = mapOf(video([{ id: 1 }, { id: 5 }, { id: 2 }]));
    map = deviceChanges.addVideoSource(map, 1, 0);
    map = deviceChanges.deleteVideoSource(map, 1, 0, 3);
    map = deviceChanges.addVideoSource(map, 1, 0);
    expect((sourcesOf(map) as Array<{ id: number }>).map((s) => s.id)).toEqual([1, 5, 2, 6]);
  });

  it('creates sources as the last member of a video zone without one', () => {
    const map = deviceChanges.addVideoSource(mapOf(video()), 1, 0);
    const zone = (devicesOf(map).video_zones as object[])[0]!;
    expect(Object.keys(zone)).toEqual(['name', 'sources']);
  });

  it('merges into and deletes a source, out-of-range positions changing nothing', () => {
    const sources = [newVideoSource(1), newVideoSource(2)];
    let map = mapOf(video(sources));
    map = deviceChanges.updateVideoSource(map, 1, 0, 1, { show_keypad: true, name: 'TV' });
    map = deviceChanges.updateVideoSource(map, 1, 0, 2, { name: 'nowhere' });
    map = deviceChanges.updateVideoSource(map, 1, 4, 0, { name: 'nowhere' });
    expect(sourcesOf(map)).toEqual([sources[0], { ...sources[1], name: 'TV', show_keypad: true }]);
    map = deviceChanges.deleteVideoSource(map, 1, 0, 0);
    map = deviceChanges.deleteVideoSource(map, 1, 0, 5);
    expect(sourcesOf(map)).toEqual([{ ...sources[1], name: 'TV', show_keypad: true }]);
  });

  it.each([
    ['true', true],
    ['an object', { length: 0 }],
    ['a number', 3],
  ])('treats sources that is %s as an empty list', (_name, sources) => {
    const map = mapOf(video(sources));
    expect(sourcesOf(deviceChanges.updateVideoSource(map, 1, 0, 0, { name: 'x' }))).toEqual([]);
    expect(sourcesOf(deviceChanges.deleteVideoSource(map, 1, 0, 0))).toEqual([]);
  });
});

describe('applyDeviceChange and collectIssues', () => {
  it('passes unset devices to the transform as an empty object and revalidates with the entry name', () => {
    const zone = loaded(1, 'salon', { zone_id: 1, room_name: 'A', ws_url: 'ws://a', devices: null });
    const transform = vi.fn((_devices: ZoneDevices): ZoneDevices => ({ hvac: [{} as HVACUnit] }));
    const after = applyDeviceChange(mapOf(zone), 1, transform);
    expect(transform).toHaveBeenCalledWith({});
    expect(after.get(1)!.errors[0]).toMatchObject({ path: 'SALON > HVAC > HVAC #1', zoneFilename: 'salon' });
  });

  it('adds nothing for an entry without errors', () => {
    const map = new Map<number, LoadedZone>([
      [1, { ...failed(1), errors: undefined as unknown as ValidationIssue[] }],
      [2, loaded(2, 'b', withDevices({ blinds: [{}] }))],
    ]);
    expect(collectIssues(map)).toEqual(map.get(2)!.errors);
  });
});
