// Large zones for the benchmark and the round-trip tests.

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
import type { CommandJoins, ZoneData, ZoneDevices } from './records';

type Builder = () => { name: string; commands?: CommandJoins };

const KINDS: ReadonlyArray<readonly [keyof ZoneDevices, Builder]> = [
  ['lights', newLight],
  ['lights', newRgbLight],
  ['blinds', newBlind],
  ['audio_zones', newAudioZone],
  ['video_zones', newVideoZone],
  ['hvac', newHVAC],
  ['light_presets', newLightPreset],
];

/**
 * A zone with `count` devices spread over every kind (each video zone with two sources).
 * With `assigned`, every join holds a number and names are set, so only a few devices raise
 * findings; without it the devices are bare templates and every rule fires.
 */
export function bigZone(count: number, assigned: boolean): ZoneData {
  const data = newZoneData(7, 'Séjour');
  data.ws_url = 'ws://192.0.2.10:8080';
  const devices = data.devices as Required<ZoneDevices>;
  let join = 1;
  for (let i = 0; i < count; i++) {
    const [list, build] = KINDS[i % KINDS.length]!;
    const record = build() as Record<string, unknown> & { name: string; commands?: CommandJoins };
    if (assigned) {
      record.name = `${record.name} ${i} – étage`;
      for (const group of Object.values(record.commands ?? {})) {
        for (const key of Object.keys(group)) group[key] = join++;
      }
      if (list === 'light_presets') record.join_id = join++;
      if (i % 10 === 0)
        record.commands = { ...record.commands, digital: { ...record.commands?.digital, power_on: null } };
    }
    if (list === 'video_zones') {
      record.sources = [newVideoSource(1), { ...newVideoSource(2), name: assigned ? 'Apple TV "salon"' : '' }];
    }
    (devices[list] as unknown[]).push(record);
  }
  return data;
}

/** The smallest multiple of 100 devices whose written zone file reaches `bytes`. */
export function zoneOfSize(bytes: number, write: (value: unknown) => string): ZoneData {
  for (let count = 100; ; count += 100) {
    const zone = bigZone(count, true);
    if (write(zone).length >= bytes) return zone;
  }
}

/** Fixed-width names, so that no card's label begins another's and shares its issues. */
export const fixedLabel = (prefix: string, i: number): string => `${prefix}${String(i).padStart(4, '0')}`;

/** The benchmarks' light with every join empty: even ones plain, odd ones RGB. */
export const emptyLight = (i: number) =>
  i % 2 === 0
    ? {
        name: fixedLabel('L', i),
        is_rgb: false,
        commands: { digital: { power_on: null, power_off: null }, ushort: { intensity: null } },
      }
    : {
        name: fixedLabel('L', i),
        is_rgb: true,
        commands: {
          digital: { power_on: null, power_off: null },
          ushort: { intensity: null, red: null, green: null, blue: null },
        },
      };
