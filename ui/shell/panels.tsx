import type { ReactNode } from 'react';
import {
  AudioZonesEditor,
  BlindsEditor,
  GlobalCommandsEditor,
  HvacEditor,
  LightPresetsEditor,
  LightsEditor,
  VideoZonesEditor,
  ZoneEditor,
  ZonesConfigEditor,
} from '../editors';
import type { DeviceMutations, LoadedZone, ZoneData, ZonesConfig } from '../model';
import { displayText } from './displayText';
import { selectedZoneId } from './types';
import type { SelectedItem } from './types';

export type DeviceOperations = ReturnType<typeof DeviceMutations>;
type Ops = DeviceOperations;
type Rest<F> = F extends (zoneId: number, ...rest: infer A) => infer R ? (...rest: A) => R : never;

/** The store's zone-list operations and its error text, as the zone list panel needs them. */
export interface ZoneListOperations {
  updateZoneConfig: (zoneId: number, key: string, value: unknown) => unknown;
  addZone: (name: string, icon: string) => unknown;
  deleteZone: (zoneId: number) => unknown;
  error: string | null;
}

export type UpdateZoneData = (zoneId: number, key: keyof ZoneData & string, value: unknown) => unknown;

/** The video panel's open sections, held above the panel so they outlive a change of zone. */
export interface VideoSections {
  openSections: ReadonlySet<string>;
  onToggleSection: (key: string) => void;
}

export const initialVideoSections: ReadonlySet<string> = new Set(['nav', 'sources']);

const noSelection = 'Sélectionnez un élément';

function findZone(selection: SelectedItem, loadedZones: ReadonlyMap<number, LoadedZone>): LoadedZone | undefined {
  // Any id the selection carries, 0 included: hand-edited files and cleared id fields hold 0.
  const zoneId = selectedZoneId(selection);
  if (zoneId === undefined || zoneId === null) return undefined;
  return loadedZones.get(zoneId);
}

const categoryTitles: Readonly<Record<string, string>> = {
  lights: '💡 Lumières - ',
  'light-presets': '🎨 Presets - ',
  blinds: '🪟 Stores - ',
  audio: '🔊 Audio - ',
  video: '📺 Vidéo - ',
  hvac: '❄️ HVAC - ',
  global: '⚡ Global - ',
};

export function getPanelTitle(
  selection: SelectedItem | null | undefined,
  loadedZones: ReadonlyMap<number, LoadedZone>,
): string {
  if (!selection) return noSelection;
  if (selection.type === 'zones-config') return 'Configuration des zones';
  const zone = findZone(selection, loadedZones);
  const name = zone ? displayText(zone.config.name) : '';
  if (selection.type === 'zone') return name || 'Zone';
  const prefix = Object.prototype.hasOwnProperty.call(categoryTitles, selection.type)
    ? categoryTitles[selection.type]
    : undefined;
  return prefix === undefined ? noSelection : prefix + name;
}

interface BoundOperations {
  lights: {
    onUpdateLight: Rest<Ops['updateLight']>;
    onUpdateLightCommand: Rest<Ops['updateLightCommand']>;
    onAddLight: Rest<Ops['addLight']>;
    onDeleteLight: Rest<Ops['deleteLight']>;
  };
  blinds: {
    onUpdateBlind: Rest<Ops['updateBlind']>;
    onUpdateBlindCommand: Rest<Ops['updateBlindCommand']>;
    onAddBlind: Rest<Ops['addBlind']>;
    onDeleteBlind: Rest<Ops['deleteBlind']>;
  };
  audio: {
    onUpdateAudioZone: Rest<Ops['updateAudioZone']>;
    onUpdateAudioCommand: Rest<Ops['updateAudioCommand']>;
    onAddAudioZone: Rest<Ops['addAudioZone']>;
    onDeleteAudioZone: Rest<Ops['deleteAudioZone']>;
  };
  video: {
    onUpdateVideoZone: Rest<Ops['updateVideoZone']>;
    onUpdateVideoCommand: Rest<Ops['updateVideoCommand']>;
    onAddVideoZone: Rest<Ops['addVideoZone']>;
    onDeleteVideoZone: Rest<Ops['deleteVideoZone']>;
    onAddVideoSource: Rest<Ops['addVideoSource']>;
    onUpdateVideoSource: Rest<Ops['updateVideoSource']>;
    onDeleteVideoSource: Rest<Ops['deleteVideoSource']>;
  };
  hvac: {
    onUpdateHVAC: Rest<Ops['updateHVAC']>;
    onUpdateHVACCommand: Rest<Ops['updateHVACCommand']>;
    onAddHVAC: Rest<Ops['addHVAC']>;
    onDeleteHVAC: Rest<Ops['deleteHVAC']>;
  };
  presets: {
    onUpdateLightPreset: Rest<Ops['updateLightPreset']>;
    onAddLightPreset: Rest<Ops['addLightPreset']>;
    onDeleteLightPreset: Rest<Ops['deleteLightPreset']>;
  };
  global: {
    onUpdateGlobalCommand: Rest<Ops['updateGlobalCommand']>;
  };
}

function bindOperations(ops: Ops, zoneId: number): BoundOperations {
  // Each call goes through `ops` at call time, so an operation object built once stays current.
  return {
    lights: {
      onUpdateLight: (index, partial) => ops.updateLight(zoneId, index, partial),
      onUpdateLightCommand: (index, group, key, value) => ops.updateLightCommand(zoneId, index, group, key, value),
      onAddLight: (...args) => ops.addLight(zoneId, ...args),
      onDeleteLight: (index) => ops.deleteLight(zoneId, index),
    },
    blinds: {
      onUpdateBlind: (index, partial) => ops.updateBlind(zoneId, index, partial),
      onUpdateBlindCommand: (index, key, value) => ops.updateBlindCommand(zoneId, index, key, value),
      onAddBlind: () => ops.addBlind(zoneId),
      onDeleteBlind: (index) => ops.deleteBlind(zoneId, index),
    },
    audio: {
      onUpdateAudioZone: (index, partial) => ops.updateAudioZone(zoneId, index, partial),
      onUpdateAudioCommand: (index, group, key, value) => ops.updateAudioCommand(zoneId, index, group, key, value),
      onAddAudioZone: () => ops.addAudioZone(zoneId),
      onDeleteAudioZone: (index) => ops.deleteAudioZone(zoneId, index),
    },
    video: {
      onUpdateVideoZone: (index, partial) => ops.updateVideoZone(zoneId, index, partial),
      onUpdateVideoCommand: (index, group, key, value) => ops.updateVideoCommand(zoneId, index, group, key, value),
      onAddVideoZone: () => ops.addVideoZone(zoneId),
      onDeleteVideoZone: (index) => ops.deleteVideoZone(zoneId, index),
      onAddVideoSource: (videoIndex) => ops.addVideoSource(zoneId, videoIndex),
      onUpdateVideoSource: (videoIndex, sourceIndex, partial) =>
        ops.updateVideoSource(zoneId, videoIndex, sourceIndex, partial),
      onDeleteVideoSource: (videoIndex, sourceIndex) => ops.deleteVideoSource(zoneId, videoIndex, sourceIndex),
    },
    hvac: {
      onUpdateHVAC: (index, partial) => ops.updateHVAC(zoneId, index, partial),
      onUpdateHVACCommand: (index, key, value) => ops.updateHVACCommand(zoneId, index, key, value),
      onAddHVAC: () => ops.addHVAC(zoneId),
      onDeleteHVAC: (index) => ops.deleteHVAC(zoneId, index),
    },
    presets: {
      onUpdateLightPreset: (index, partial) => ops.updateLightPreset(zoneId, index, partial),
      onAddLightPreset: () => ops.addLightPreset(zoneId),
      onDeleteLightPreset: (index) => ops.deleteLightPreset(zoneId, index),
    },
    global: {
      onUpdateGlobalCommand: (key, value) => ops.updateGlobalCommand(zoneId, key, value),
    },
  };
}

const boundCache = new WeakMap<Ops, Map<number, BoundOperations>>();

/** The same callbacks for the same zone on every render, so memoised cards keep working. */
export function boundOperations(ops: Ops, zoneId: number): BoundOperations {
  let perZone = boundCache.get(ops);
  if (!perZone) {
    perZone = new Map();
    boundCache.set(ops, perZone);
  }
  let bound = perZone.get(zoneId);
  if (!bound) {
    bound = bindOperations(ops, zoneId);
    perZone.set(zoneId, bound);
  }
  return bound;
}

const noVideoSections: VideoSections = {
  openSections: initialVideoSections,
  onToggleSection: () => undefined,
};

function mutedCard(text: string, key: string): ReactNode {
  return (
    <div className="card" key={key}>
      <p className="text-muted text-center">{text}</p>
    </div>
  );
}

/**
 * The panel for the selection. Each panel is keyed by its type and zone id, so a change of zone
 * starts a fresh panel instead of carrying local state (an open confirmation) to another zone.
 */
export function renderPanel(
  selection: SelectedItem | null | undefined,
  loadedZones: ReadonlyMap<number, LoadedZone>,
  zonesConfig: ZonesConfig | null,
  updateZoneData: UpdateZoneData,
  zoneList: ZoneListOperations,
  deviceOps: DeviceOperations,
  videoSections: VideoSections = noVideoSections,
): ReactNode {
  if (!selection) return mutedCard("Sélectionnez un élément dans l'arborescence", 'none');
  const type = selection.type;
  if (type === 'zones-config') {
    return (
      <ZonesConfigEditor
        key="zones-config"
        zonesConfig={zonesConfig ?? { zones: [] }}
        onUpdateZone={zoneList.updateZoneConfig}
        onAddZone={zoneList.addZone}
        onDeleteZone={zoneList.deleteZone}
        error={zoneList.error}
      />
    );
  }
  const zone = findZone(selection, loadedZones);
  const zoneId = selectedZoneId(selection);
  if (!zone || zoneId === undefined) return <p key="missing">Zone non trouvée</p>;
  const key = `${displayText(type)}:${zoneId}`;
  const bound = (): BoundOperations => boundOperations(deviceOps, zoneId);

  switch (type) {
    case 'zone':
      return <ZoneEditor key={key} zone={zone} zoneId={zoneId} onUpdateZoneData={updateZoneData} />;
    case 'lights':
      return <LightsEditor key={key} zone={zone} {...bound().lights} />;
    case 'blinds':
      return <BlindsEditor key={key} zone={zone} {...bound().blinds} />;
    case 'audio':
      return <AudioZonesEditor key={key} zone={zone} {...bound().audio} />;
    case 'video':
      return (
        <VideoZonesEditor
          key={key}
          zone={zone}
          {...bound().video}
          openSections={videoSections.openSections}
          onToggleSection={videoSections.onToggleSection}
        />
      );
    case 'hvac':
      return <HvacEditor key={key} zone={zone} {...bound().hvac} />;
    case 'light-presets':
      return <LightPresetsEditor key={key} zone={zone} {...bound().presets} />;
    case 'global':
      return <GlobalCommandsEditor key={key} zone={zone} {...bound().global} />;
    default:
      return mutedCard('Panneau non implémenté : ' + displayText(type), key);
  }
}
