// Props of the editor panels, as the panel router hands them over. A device panel's handlers
// are its kind's operations in the model with the zone bound: their arguments are the model's,
// so a changed record type reaches the panel's props without being written twice.
import type { DeviceKind, DeviceMutations } from '../model';
import type { ZoneClash } from '../store';
import type { JoinGroupName, JoinNumber, LoadedZone, ZoneData, ZonesConfig } from './modelTypes';

export type JoinValue = JoinNumber;
export type JoinGroup = JoinGroupName;

export interface ZonesConfigEditorProps {
  zonesConfig: ZonesConfig;
  onUpdateZone: (zoneId: number, key: string, value: unknown) => unknown;
  onAddZone: (name: string, icon: string) => Promise<unknown> | unknown;
  onDeleteZone: (zoneId: number) => Promise<unknown> | unknown;
  error: string | null;
  /** The store's standing clashes, by zone id. */
  zoneClashes: ReadonlyMap<number, ZoneClash>;
}

export interface ZoneEditorProps {
  zone: LoadedZone;
  zoneId: number;
  onUpdateZoneData: (zoneId: number, key: keyof ZoneData & string, value: unknown) => unknown;
}

export interface JoinNumberInputProps {
  label: string;
  value?: JoinValue | undefined;
  onChange: (value: JoinValue) => void;
  hasWarning?: boolean | undefined;
  compact?: boolean | undefined;
}

/** An operation of the store with the zone id bound: `updateBlind(zoneId, …)` is `onUpdateBlind(…)`. */
type OnZone<N extends keyof DeviceMutations> = DeviceMutations[N] extends (zoneId: number, ...rest: infer A) => void
  ? (...rest: A) => void
  : never;

export interface LightOperations {
  onUpdateLight: OnZone<'updateLight'>;
  onUpdateLightCommand: OnZone<'updateLightCommand'>;
  onAddLight: OnZone<'addLight'>;
  onDeleteLight: OnZone<'deleteLight'>;
}

export interface LightPresetOperations {
  onUpdateLightPreset: OnZone<'updateLightPreset'>;
  onAddLightPreset: OnZone<'addLightPreset'>;
  onDeleteLightPreset: OnZone<'deleteLightPreset'>;
}

export interface BlindOperations {
  onUpdateBlind: OnZone<'updateBlind'>;
  onUpdateBlindCommand: OnZone<'updateBlindCommand'>;
  onAddBlind: OnZone<'addBlind'>;
  onDeleteBlind: OnZone<'deleteBlind'>;
}

export interface AudioOperations {
  onUpdateAudioZone: OnZone<'updateAudioZone'>;
  onUpdateAudioCommand: OnZone<'updateAudioCommand'>;
  onAddAudioZone: OnZone<'addAudioZone'>;
  onDeleteAudioZone: OnZone<'deleteAudioZone'>;
}

export interface VideoOperations {
  onUpdateVideoZone: OnZone<'updateVideoZone'>;
  onUpdateVideoCommand: OnZone<'updateVideoCommand'>;
  onAddVideoZone: OnZone<'addVideoZone'>;
  onDeleteVideoZone: OnZone<'deleteVideoZone'>;
  onAddVideoSource: OnZone<'addVideoSource'>;
  onUpdateVideoSource: OnZone<'updateVideoSource'>;
  onDeleteVideoSource: OnZone<'deleteVideoSource'>;
}

export interface HvacOperations {
  onUpdateHVAC: OnZone<'updateHVAC'>;
  onUpdateHVACCommand: OnZone<'updateHVACCommand'>;
  onAddHVAC: OnZone<'addHVAC'>;
  onDeleteHVAC: OnZone<'deleteHVAC'>;
}

export interface GlobalOperations {
  onUpdateGlobalCommand: OnZone<'updateGlobalCommand'>;
}

/** Each kind's panel handlers, by selection type. */
export interface KindOperations {
  lights: LightOperations;
  'light-presets': LightPresetOperations;
  blinds: BlindOperations;
  audio: AudioOperations;
  video: VideoOperations;
  hvac: HvacOperations;
  global: GlobalOperations;
}

/** The kind's operations with the zone id bound. */
export type BoundOperations<K extends DeviceKind> = KindOperations[K];

/** The video panel's open sections, held above the panel so they outlive a change of zone. */
export interface VideoSections {
  /** The open sections ("nav", "playback", "keypad", "sources"); one set for every card. */
  openSections: ReadonlySet<string>;
  /** Adds the key when absent, removes it when present. */
  onToggleSection: (key: string) => void;
}

type KindEditorProps<K extends DeviceKind> = { zone: LoadedZone } & BoundOperations<K>;

export type LightsEditorProps = KindEditorProps<'lights'>;
export type BlindsEditorProps = KindEditorProps<'blinds'>;
export type AudioZonesEditorProps = KindEditorProps<'audio'>;
export type HvacEditorProps = KindEditorProps<'hvac'>;
export type GlobalCommandsEditorProps = KindEditorProps<'global'>;
export type VideoZonesEditorProps = KindEditorProps<'video'> & VideoSections;
export type LightPresetsEditorProps = KindEditorProps<'light-presets'>;
