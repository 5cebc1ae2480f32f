// The device kinds as the page shows them: the model's kind (its member of the zone file, its
// operations) joined to its tree row, its panel title, its editor and its panel's handlers. The
// sidebar, the zone page's summary, the panel titles and the router only read these rows.
import type { ComponentType } from 'react';
import { deviceKinds } from '../model';
import type { DeviceKind, DeviceMutations, LoadedZone } from '../model';
import type { TranslationKey } from '../shared';
import { AudioZonesEditor, BlindsEditor, GlobalCommandsEditor, HvacEditor, LightsEditor } from './DeviceEditors';
import { LightPresetsEditor } from './LightPresetsEditor';
import { VideoZonesEditor } from './VideoZonesEditor';
import type { BoundOperations, VideoSections } from './types';

export type { BoundOperations, VideoSections } from './types';

/** What the router hands every device panel; only the video panel reads the sections. */
export type DeviceEditorProps<K extends DeviceKind> = { zone: LoadedZone } & BoundOperations<K> & VideoSections;

interface KindView<K extends DeviceKind> {
  icon: string;
  /** The icon's colour in the tree. */
  color: string;
  /** The tree row's label; list kinds add their count. */
  label: TranslationKey;
  /** The header's title, followed by the zone's name (the same in both languages). */
  panelTitle: string;
  /** Whether the zone page's device summary counts its records. */
  inSummary: boolean;
  Editor: ComponentType<DeviceEditorProps<K>>;
}

const views: { readonly [K in DeviceKind]: KindView<K> } = {
  lights: {
    icon: '💡',
    color: 'var(--color-lights)',
    label: 'sidebar.lights',
    panelTitle: '💡 Lumières - ',
    inSummary: true,
    Editor: LightsEditor,
  },
  'light-presets': {
    icon: '🎨',
    color: 'var(--color-presets)',
    label: 'sidebar.presets',
    panelTitle: '🎨 Presets - ',
    inSummary: false,
    Editor: LightPresetsEditor,
  },
  blinds: {
    icon: '🪟',
    color: 'var(--color-blinds)',
    label: 'sidebar.blinds',
    panelTitle: '🪟 Stores - ',
    inSummary: true,
    Editor: BlindsEditor,
  },
  audio: {
    icon: '🔊',
    color: 'var(--color-audio)',
    label: 'sidebar.audio',
    panelTitle: '🔊 Audio - ',
    inSummary: true,
    Editor: AudioZonesEditor,
  },
  video: {
    icon: '📺',
    color: 'var(--color-video)',
    label: 'sidebar.video',
    panelTitle: '📺 Vidéo - ',
    inSummary: true,
    Editor: VideoZonesEditor,
  },
  hvac: {
    icon: '❄️',
    color: 'var(--color-hvac)',
    label: 'sidebar.hvac',
    panelTitle: '❄️ HVAC - ',
    inSummary: true,
    Editor: HvacEditor,
  },
  global: {
    icon: '⚡',
    color: 'var(--color-global)',
    label: 'sidebar.global',
    panelTitle: '⚡ Global - ',
    inSummary: false,
    Editor: GlobalCommandsEditor,
  },
};

export interface DeviceKindRow<K extends DeviceKind = DeviceKind> extends KindView<K> {
  kind: K;
  /** Its member of the zone's devices. */
  key: string;
  isList: boolean;
}

/** Every kind, in the zone tree's order. */
export const deviceKindRows: readonly DeviceKindRow[] = deviceKinds.map((row) => ({
  ...(views[row.kind] as KindView<DeviceKind>),
  kind: row.kind,
  key: row.key,
  isList: row.isList,
}));

const byKind = new Map<string, DeviceKindRow>(deviceKindRows.map((row) => [row.kind, row]));

/** The row of a selection type, or undefined for a type that is not a device kind. */
export function deviceKindOf(type: string): DeviceKindRow | undefined {
  return byKind.get(type);
}

// Each kind's handlers call the store's operations through `ops` at call time, so an operation
// object built once stays current.
const binders: { readonly [K in DeviceKind]: (ops: DeviceMutations, zoneId: number) => BoundOperations<K> } = {
  lights: (ops, zoneId) => ({
    onUpdateLight: (index, partial) => ops.updateLight(zoneId, index, partial),
    onUpdateLightCommand: (index, group, key, value) => ops.updateLightCommand(zoneId, index, group, key, value),
    onAddLight: (isRgb) => ops.addLight(zoneId, isRgb),
    onDeleteLight: (index) => ops.deleteLight(zoneId, index),
  }),
  'light-presets': (ops, zoneId) => ({
    onUpdateLightPreset: (index, partial) => ops.updateLightPreset(zoneId, index, partial),
    onAddLightPreset: () => ops.addLightPreset(zoneId),
    onDeleteLightPreset: (index) => ops.deleteLightPreset(zoneId, index),
  }),
  blinds: (ops, zoneId) => ({
    onUpdateBlind: (index, partial) => ops.updateBlind(zoneId, index, partial),
    onUpdateBlindCommand: (index, key, value) => ops.updateBlindCommand(zoneId, index, key, value),
    onAddBlind: () => ops.addBlind(zoneId),
    onDeleteBlind: (index) => ops.deleteBlind(zoneId, index),
  }),
  audio: (ops, zoneId) => ({
    onUpdateAudioZone: (index, partial) => ops.updateAudioZone(zoneId, index, partial),
    onUpdateAudioCommand: (index, group, key, value) => ops.updateAudioCommand(zoneId, index, group, key, value),
    onAddAudioZone: () => ops.addAudioZone(zoneId),
    onDeleteAudioZone: (index) => ops.deleteAudioZone(zoneId, index),
  }),
  video: (ops, zoneId) => ({
    onUpdateVideoZone: (index, partial) => ops.updateVideoZone(zoneId, index, partial),
    onUpdateVideoCommand: (index, group, key, value) => ops.updateVideoCommand(zoneId, index, group, key, value),
    onAddVideoZone: () => ops.addVideoZone(zoneId),
    onDeleteVideoZone: (index) => ops.deleteVideoZone(zoneId, index),
    onAddVideoSource: (videoIndex) => ops.addVideoSource(zoneId, videoIndex),
    onUpdateVideoSource: (videoIndex, sourceIndex, partial) =>
      ops.updateVideoSource(zoneId, videoIndex, sourceIndex, partial),
    onDeleteVideoSource: (videoIndex, sourceIndex) => ops.deleteVideoSource(zoneId, videoIndex, sourceIndex),
  }),
  hvac: (ops, zoneId) => ({
    onUpdateHVAC: (index, partial) => ops.updateHVAC(zoneId, index, partial),
    onUpdateHVACCommand: (index, key, value) => ops.updateHVACCommand(zoneId, index, key, value),
    onAddHVAC: () => ops.addHVAC(zoneId),
    onDeleteHVAC: (index) => ops.deleteHVAC(zoneId, index),
  }),
  global: (ops, zoneId) => ({
    onUpdateGlobalCommand: (key, value) => ops.updateGlobalCommand(zoneId, key, value),
  }),
};

/** New callbacks on each call: the panel router keeps them for the panel's life (DevicePanel). */
export function boundOperations<K extends DeviceKind>(
  row: DeviceKindRow<K>,
  ops: DeviceMutations,
  zoneId: number,
): BoundOperations<K> {
  return binders[row.kind](ops, zoneId);
}
