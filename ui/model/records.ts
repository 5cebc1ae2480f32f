// Records of zones.config.json and of the zone files, and the templates of new records.
//
// Records are plain JSON trees kept as read: members the program does not know survive, and
// a file may lack members that the types below declare (the members marked optional are the
// ones that are routinely absent). Readers of a record read through member names as usual.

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

export interface Light {
  name: string;
  is_rgb: boolean;
  commands: CommandJoins;
}

export interface LightPreset {
  name: string;
  join_id: JoinNumber;
  icon: string;
}

export interface Blind {
  name: string;
  commands: CommandJoins;
}

export interface AudioZone {
  name: string;
  commands: CommandJoins;
}

export interface VideoSource {
  id: number;
  name: string;
  icon: string;
  show_keypad: boolean;
}

export interface VideoZone {
  name: string;
  commands: CommandJoins;
  sources?: VideoSource[];
}

export interface HVACUnit {
  name: string;
  commands: CommandJoins;
}

export interface GlobalControl {
  commands: CommandJoins;
}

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

// Templates: every call builds fresh objects, so callers may keep and change what they get
// without touching another record.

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

export function newLight(): Light {
  return {
    name: 'Nouvelle lumière',
    is_rgb: false,
    commands: {
      digital: { power_on: null, power_off: null },
      ushort: { intensity: null },
    },
  };
}

export function newRgbLight(): Light {
  return {
    name: 'Lumière RGB',
    is_rgb: true,
    commands: {
      digital: { power_on: null, power_off: null },
      ushort: { intensity: null, red: null, green: null, blue: null },
    },
  };
}

export function newBlind(): Blind {
  return {
    name: 'Nouveau store',
    commands: { digital: { up: null, stop: null, down: null } },
  };
}

export function newAudioZone(): AudioZone {
  return {
    name: 'Nouvelle zone audio',
    commands: { digital: { mute_toggle: null }, ushort: { volume: null } },
  };
}

export const VIDEO_DIGITAL_KEYS = [
  'arrow_up',
  'arrow_down',
  'arrow_left',
  'arrow_right',
  'enter',
  'menu',
  'exit',
  'play',
  'pause',
  'stop',
  'next',
  'prev',
  'key_0',
  'key_1',
  'key_2',
  'key_3',
  'key_4',
  'key_5',
  'key_6',
  'key_7',
  'key_8',
  'key_9',
] as const;

export function newVideoZone(): VideoZone {
  const digital: JoinGroup = {};
  for (const key of VIDEO_DIGITAL_KEYS) digital[key] = null;
  // The only template with `ushort` ahead of `digital`.
  return {
    name: 'Nouvelle zone vidéo',
    commands: { ushort: { source_select: null }, digital },
    sources: [],
  };
}

export function newVideoSource(id: number): VideoSource {
  return { id, name: 'Nouvelle source', icon: 'tv.fill', show_keypad: false };
}

export function newHVAC(): HVACUnit {
  return {
    name: 'Climatisation',
    commands: { ushort: { setpoint_temperature: null, current_temperature: null } },
  };
}

export function newLightPreset(): LightPreset {
  return { name: 'Nouveau preset', join_id: null, icon: 'lightbulb.fill' };
}
