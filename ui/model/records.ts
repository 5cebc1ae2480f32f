// Records of zones.config.json and of the zone files, the zone-level types and the template of a
// new zone file. Each device kind's record type and templates are its module's (kinds/), and
// are offered here too.
//
// Records are plain JSON trees kept as read: members the program does not know survive, and
// a file may lack members that the types below declare (the members marked optional are the
// ones that are routinely absent). Readers of a record read through member names as usual.

import type { AudioZone } from './kinds/audio';
import type { Blind } from './kinds/blinds';
import type { GlobalControl } from './kinds/global';
import type { HVACUnit } from './kinds/hvac';
import type { LightPreset } from './kinds/lightPresets';
import type { Light } from './kinds/lights';
import type { VideoZone } from './kinds/video';

/** A Crestron join; null while not assigned. 0 is a valid, assigned join. */
export type JoinNumber = number | null;

export type JoinGroupName = 'digital' | 'ushort';

/** Command key -> join number. */
export type JoinGroup = Record<string, JoinNumber>;

export interface CommandJoins {
  digital?: JoinGroup;
  ushort?: JoinGroup;
}

export interface ZoneEntry {
  id: number;
  name: string;
  filename: string;
  icon: string;
}

export interface ZonesConfig {
  zones: ZoneEntry[];
}

export type { AudioZone } from './kinds/audio';
export type { Blind } from './kinds/blinds';
export type { GlobalControl } from './kinds/global';
export type { HVACUnit } from './kinds/hvac';
export type { LightPreset } from './kinds/lightPresets';
export type { Light } from './kinds/lights';
export type { VideoSource, VideoZone } from './kinds/video';
export { newAudioZone } from './kinds/audio';
export { newBlind } from './kinds/blinds';
export { newHVAC } from './kinds/hvac';
export { newLightPreset } from './kinds/lightPresets';
export { newLight, newRgbLight } from './kinds/lights';
export { VIDEO_DIGITAL_KEYS, newVideoSource, newVideoZone } from './kinds/video';

export interface ZoneDevices {
  lights?: Light[];
  light_presets?: LightPreset[];
  blinds?: Blind[];
  audio_zones?: AudioZone[];
  video_zones?: VideoZone[];
  hvac?: HVACUnit[];
  global?: GlobalControl;
}

export interface ZoneData {
  zone_id: number;
  room_name: string;
  ws_url: string;
  devices?: ZoneDevices;
}

export type Severity = 'error' | 'warning';

export interface ValidationIssue {
  id: string;
  path: string;
  field: string;
  message: string;
  severity: Severity;
  zoneFilename: string;
}

export interface IssueCounts {
  errors: number;
  warnings: number;
}

/** One zone in memory, as the project store holds it. */
export interface LoadedZone {
  config: ZoneEntry;
  /** Null when the zone file failed to load. */
  data: ZoneData | null;
  errors: ValidationIssue[];
  isLoaded: boolean;
  /** Present only when the load failed. */
  loadError?: string;
}

/** Zone id -> zone, in zone-list order. */
export type LoadedZonesMap = Map<number, LoadedZone>;
export type ReadonlyLoadedZones = ReadonlyMap<number, LoadedZone>;

/** The `device_type` of the device-added usage event. */
export type { DeviceType } from '../analytics';

// Templates (here and in kinds/): every call builds fresh objects, so callers may keep and
// change what they get without touching another record.

export function newZoneData(zoneId: number, roomName: string): ZoneData {
  return {
    zone_id: zoneId,
    room_name: roomName,
    ws_url: '',
    devices: {
      lights: [],
      light_presets: [],
      blinds: [],
      audio_zones: [],
      video_zones: [],
      hvac: [],
      global: { commands: { digital: { power_on: null, power_off: null } } },
    },
  };
}
