// Which panel and which header title each selection gets.
import { createElement, useCallback, useMemo, useState } from 'react';
import type { ReactNode } from 'react';
import type { DeviceMutations, LoadedZone, ZoneData, ZonesConfig } from '../model';
import { displayText } from '../shared';
import type { SelectedItem, ZoneClash } from '../store';
import { boundOperations, deviceKindOf } from './deviceKinds';
import type { DeviceEditorProps, DeviceKindRow, VideoSections } from './deviceKinds';
import { ZoneEditor } from './ZoneEditor';
import { ZonesConfigEditor } from './ZonesConfigEditor';

/** The store's zone-list operations and its error text, as the zone list panel needs them. */
export interface ZoneListOperations {
  updateZoneConfig: (zoneId: number, key: string, value: unknown) => unknown;
  addZone: (name: string, icon: string) => unknown;
  deleteZone: (zoneId: number) => unknown;
  error: string | null;
  zoneClashes: ReadonlyMap<number, ZoneClash>;
}

export type UpdateZoneData = (zoneId: number, key: keyof ZoneData & string, value: unknown) => unknown;

export const initialVideoSections: ReadonlySet<string> = new Set(['nav', 'sources']);

/** The selected zone's id, whatever the selection's type; absent for the zone list. */
export function selectedZoneId(selection: SelectedItem): number | undefined {
  return 'zoneId' in selection ? selection.zoneId : undefined;
}

/** Open sections of the video panel: kept across zones, reset once another panel is shown. */
export function useVideoSections(selectedType: string | undefined): VideoSections {
  const [openSections, setOpenSections] = useState<ReadonlySet<string>>(initialVideoSections);
  if (selectedType !== 'video' && openSections !== initialVideoSections) {
    setOpenSections(initialVideoSections);
  }
  const onToggleSection = useCallback((key: string) => {
    setOpenSections((current) => {
      const next = new Set(current);
      if (next.has(key)) next.delete(key);
      else next.add(key);
      return next;
    });
  }, []);
  return { openSections, onToggleSection };
}

const noSelection = 'Sélectionnez un élément';

function findZone(selection: SelectedItem, loadedZones: ReadonlyMap<number, LoadedZone>): LoadedZone | undefined {
  // Any id the selection carries, 0 included: hand-edited files and cleared id fields hold 0.
  const zoneId = selectedZoneId(selection);
  if (zoneId === undefined || zoneId === null) return undefined;
  return loadedZones.get(zoneId);
}

export function getPanelTitle(
  selection: SelectedItem | null | undefined,
  loadedZones: ReadonlyMap<number, LoadedZone>,
): string {
  if (!selection) return noSelection;
  if (selection.type === 'zones-config') return 'Configuration des zones';
  const zone = findZone(selection, loadedZones);
  const name = zone ? displayText(zone.config.name) : '';
  if (selection.type === 'zone') return name || 'Zone';
  const kind = deviceKindOf(selection.type);
  return kind === undefined ? noSelection : kind.panelTitle + name;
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

export interface DevicePanelProps {
  kind: DeviceKindRow;
  zone: LoadedZone;
  zoneId: number;
  deviceOps: DeviceMutations;
  videoSections: VideoSections;
}

/**
 * A device kind's editor for one zone. Its operations are bound to the zone once for the
 * panel's life (it is keyed by kind and zone), so the memoised cards keep them.
 */
export function DevicePanel({ kind, zone, zoneId, deviceOps, videoSections }: DevicePanelProps): ReactNode {
  const bound = useMemo(() => boundOperations(kind, deviceOps, zoneId), [kind, deviceOps, zoneId]);
  const props: DeviceEditorProps<typeof kind.kind> = { zone, ...bound, ...videoSections };
  return createElement(kind.Editor, props);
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
  deviceOps: DeviceMutations,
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
        zoneClashes={zoneList.zoneClashes}
      />
    );
  }
  const zone = findZone(selection, loadedZones);
  const zoneId = selectedZoneId(selection);
  if (!zone || zoneId === undefined) return <p key="missing">Zone non trouvée</p>;
  const key = `${displayText(type)}:${zoneId}`;
  if (type === 'zone') {
    return <ZoneEditor key={key} zone={zone} zoneId={zoneId} onUpdateZoneData={updateZoneData} />;
  }
  const kind = deviceKindOf(type);
  if (kind === undefined) return mutedCard('Panneau non implémenté : ' + displayText(type), key);
  return (
    <DevicePanel
      key={key}
      kind={kind}
      zone={zone}
      zoneId={zoneId}
      deviceOps={deviceOps}
      videoSections={videoSections}
    />
  );
}
