// Props of the editor panels, as the panel router hands them over. A device panel's handlers
// come from its kind's operations in the model, so a new operation (or a changed record type)
// reaches the panel's props without being written twice.
import type { DeviceKind, KindChanges } from '../model';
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

/** The kind's operations with the zone id bound: `updateBlind(zoneId, …)` is `onUpdateBlind(…)`. */
export type BoundOperations<K extends DeviceKind> = {
  [N in keyof KindChanges<K> & string as `on${Capitalize<N>}`]: KindChanges<K>[N] extends (
    map: never,
    zoneId: number,
    ...rest: infer A
  ) => unknown
    ? (...rest: A) => void
    : never;
};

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
