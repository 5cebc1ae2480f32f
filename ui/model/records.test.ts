import { describe, expect, it } from 'vitest';
import {
  VIDEO_DIGITAL_KEYS,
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

const videoDigital = VIDEO_DIGITAL_KEYS.map((key) => `"${key}":null`).join(',');

const templates: Array<[string, () => unknown, string]> = [
  [
    'newZoneData',
    () => newZoneData(4, 'Cuisine'),
    '{"zone_id":4,"room_name":"Cuisine","ws_url":"","devices":{"lights":[],"light_presets":[],"blinds":[],"audio_zones":[],' +
      '"video_zones":[],"hvac":[],"global":{"commands":{"digital":{"power_on":null,"power_off":null}}}}}',
  ],
  [
    'newLight',
    newLight,
    '{"name":"Nouvelle lumière","is_rgb":false,"commands":{"digital":{"power_on":null,"power_off":null},"ushort":{"intensity":null}}}',
  ],
  [
    'newRgbLight',
    newRgbLight,
    '{"name":"Lumière RGB","is_rgb":true,"commands":{"digital":{"power_on":null,"power_off":null},' +
      '"ushort":{"intensity":null,"red":null,"green":null,"blue":null}}}',
  ],
  ['newBlind', newBlind, '{"name":"Nouveau store","commands":{"digital":{"up":null,"stop":null,"down":null}}}'],
  [
    'newAudioZone',
    newAudioZone,
    '{"name":"Nouvelle zone audio","commands":{"digital":{"mute_toggle":null},"ushort":{"volume":null}}}',
  ],
  [
    'newVideoZone',
    newVideoZone,
    `{"name":"Nouvelle zone vidéo","commands":{"ushort":{"source_select":null},"digital":{${videoDigital}}},"sources":[]}`,
  ],
  ['newVideoSource', () => newVideoSource(3), '{"id":3,"name":"Nouvelle source","icon":"tv.fill","show_keypad":false}'],
  [
    'newHVAC',
    newHVAC,
    '{"name":"Climatisation","commands":{"ushort":{"setpoint_temperature":null,"current_temperature":null}}}',
  ],
  ['newLightPreset', newLightPreset, '{"name":"Nouveau preset","join_id":null,"icon":"lightbulb.fill"}'],
];

function objectsOf(value: unknown, into: Set<object> = new Set()): Set<object> {
  if (typeof value === 'object' && value !== null) {
    into.add(value);
    for (const member of Object.values(value)) objectsOf(member, into);
  }
  return into;
}

describe('templates', () => {
  it.each(templates)('%s builds its record member by member in file order', (_name, build, expected) => {
    expect(JSON.stringify(build())).toBe(expected);
  });

  it.each(templates)('%s shares no object or list between two calls', (_name, build) => {
    const first = objectsOf(build());
    const second = objectsOf(build());
    expect([...first].some((object) => second.has(object))).toBe(false);
  });
});
