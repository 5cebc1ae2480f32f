// Props of the editor panels, as the panel router hands them over.
import type {
  AudioZone,
  Blind,
  HVACUnit,
  JoinGroupName,
  JoinNumber,
  Light,
  LightPreset,
  LoadedZone,
  VideoSource,
  VideoZone,
  ZoneData,
  ZonesConfig,
} from './modelTypes';

export type JoinValue = JoinNumber;
export type JoinGroup = JoinGroupName;

export interface ZonesConfigEditorProps {
  zonesConfig: ZonesConfig;
  onUpdateZone: (zoneId: number, key: string, value: unknown) => unknown;
  onAddZone: (name: string, icon: string) => Promise<unknown> | unknown;
  onDeleteZone: (zoneId: number) => Promise<unknown> | unknown;
  error: string | null;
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

export interface LightsEditorProps {
  zone: LoadedZone;
  onUpdateLight: (index: number, partial: Partial<Light>) => void;
  onUpdateLightCommand: (index: number, group: JoinGroup, key: string, value: JoinValue) => void;
  onAddLight: (isRgb: boolean) => void;
  onDeleteLight: (index: number) => void;
}

export interface BlindsEditorProps {
  zone: LoadedZone;
  onUpdateBlind: (index: number, partial: Partial<Blind>) => void;
  onUpdateBlindCommand: (index: number, key: string, value: JoinValue) => void;
  onAddBlind: () => void;
  onDeleteBlind: (index: number) => void;
}

export interface AudioZonesEditorProps {
  zone: LoadedZone;
  onUpdateAudioZone: (index: number, partial: Partial<AudioZone>) => void;
  onUpdateAudioCommand: (index: number, group: JoinGroup, key: string, value: JoinValue) => void;
  onAddAudioZone: () => void;
  onDeleteAudioZone: (index: number) => void;
}

export interface HvacEditorProps {
  zone: LoadedZone;
  onUpdateHVAC: (index: number, partial: Partial<HVACUnit>) => void;
  onUpdateHVACCommand: (index: number, key: string, value: JoinValue) => void;
  onAddHVAC: () => void;
  onDeleteHVAC: (index: number) => void;
}

export interface GlobalCommandsEditorProps {
  zone: LoadedZone;
  onUpdateGlobalCommand: (key: string, value: JoinValue) => void;
}

export interface VideoZonesEditorProps {
  zone: LoadedZone;
  onUpdateVideoZone: (index: number, partial: Partial<VideoZone>) => void;
  onUpdateVideoCommand: (index: number, group: JoinGroup, key: string, value: JoinValue) => void;
  onAddVideoZone: () => void;
  onDeleteVideoZone: (index: number) => void;
  onAddVideoSource: (videoIndex: number) => void;
  onUpdateVideoSource: (videoIndex: number, sourceIndex: number, partial: Partial<VideoSource>) => void;
  onDeleteVideoSource: (videoIndex: number, sourceIndex: number) => void;
  /** The open sections ("nav", "playback", "keypad", "sources"), held above the panel so that
   * they outlive a change of zone; one set for every card. */
  openSections: ReadonlySet<string>;
  /** Adds the key when absent, removes it when present. */
  onToggleSection: (key: string) => void;
}

export interface LightPresetsEditorProps {
  zone: LoadedZone;
  onUpdateLightPreset: (index: number, partial: Partial<LightPreset>) => void;
  onAddLightPreset: () => void;
  onDeleteLightPreset: (index: number) => void;
}
