// The device kinds as the page shows them: the model's row of each kind (its member of the zone
// file, its operations) joined to its tree row, its panel title and its editor. A new kind is
// one row here and one in the model; the sidebar, the panel titles and the router only read.
import type { ComponentType } from 'react';
import { deviceKinds } from '../model';
import type { DeviceKind, DeviceMutations, LoadedZone } from '../model';
import type { TranslationKey } from '../shared';
import type { ZoneItemType } from '../store';
import { AudioZonesEditor, BlindsEditor, GlobalCommandsEditor, HvacEditor, LightsEditor } from './DeviceEditors';
import { LightPresetsEditor } from './LightPresetsEditor';
import { VideoZonesEditor } from './VideoZonesEditor';
import type { BoundOperations, VideoSections } from './types';

export type { BoundOperations, VideoSections } from './types';

type Same<A, B> = [A] extends [B] ? ([B] extends [A] ? true : false) : false;
type Holds<T extends true> = T;
/** Compiles only while the store's selection types name every kind, and nothing else but the zone. */
export type KindsAreSelectionTypes = Holds<Same<DeviceKind, Exclude<ZoneItemType, 'zone'>>>;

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
  Editor: ComponentType<DeviceEditorProps<K>>;
}

const views: { readonly [K in DeviceKind]: KindView<K> } = {
  lights: {
    icon: '💡',
    color: 'var(--color-lights)',
    label: 'sidebar.lights',
    panelTitle: '💡 Lumières - ',
    Editor: LightsEditor,
  },
  'light-presets': {
    icon: '🎨',
    color: 'var(--color-presets)',
    label: 'sidebar.presets',
    panelTitle: '🎨 Presets - ',
    Editor: LightPresetsEditor,
  },
  blinds: {
    icon: '🪟',
    color: 'var(--color-blinds)',
    label: 'sidebar.blinds',
    panelTitle: '🪟 Stores - ',
    Editor: BlindsEditor,
  },
  audio: {
    icon: '🔊',
    color: 'var(--color-audio)',
    label: 'sidebar.audio',
    panelTitle: '🔊 Audio - ',
    Editor: AudioZonesEditor,
  },
  video: {
    icon: '📺',
    color: 'var(--color-video)',
    label: 'sidebar.video',
    panelTitle: '📺 Vidéo - ',
    Editor: VideoZonesEditor,
  },
  hvac: { icon: '❄️', color: 'var(--color-hvac)', label: 'sidebar.hvac', panelTitle: '❄️ HVAC - ', Editor: HvacEditor },
  global: {
    icon: '⚡',
    color: 'var(--color-global)',
    label: 'sidebar.global',
    panelTitle: '⚡ Global - ',
    Editor: GlobalCommandsEditor,
  },
};

export interface DeviceKindRow<K extends DeviceKind = DeviceKind> extends KindView<K> {
  kind: K;
  /** Its member of the zone's devices. */
  key: string;
  isList: boolean;
  /** The names of its operations, in the model's order. */
  operations: readonly (keyof DeviceMutations)[];
}

/** Every kind, in the zone tree's order. */
export const deviceKindRows: readonly DeviceKindRow[] = deviceKinds.map((row) => ({
  ...(views[row.kind] as KindView<DeviceKind>),
  kind: row.kind,
  key: row.key,
  isList: row.isList,
  operations: Object.keys(row.changes) as (keyof DeviceMutations)[],
}));

const byKind = new Map<string, DeviceKindRow>(deviceKindRows.map((row) => [row.kind, row]));

/** The row of a selection type, or undefined for a type that is not a device kind. */
export function deviceKindOf(type: string): DeviceKindRow | undefined {
  return byKind.get(type);
}

function bind(
  operations: readonly (keyof DeviceMutations)[],
  ops: DeviceMutations,
  zoneId: number,
): Record<string, unknown> {
  const bound: Record<string, unknown> = {};
  for (const name of operations) {
    const operation = name as string;
    // Through `ops` at call time, so an operation object built once stays current.
    bound[`on${operation[0]!.toUpperCase()}${operation.slice(1)}`] = (...args: unknown[]) =>
      (ops[name] as (zoneId: number, ...rest: unknown[]) => void)(zoneId, ...args);
  }
  return bound;
}

/** New callbacks on each call: the panel router keeps them for the panel's life (DevicePanel). */
export function boundOperations<K extends DeviceKind>(
  row: DeviceKindRow<K>,
  ops: DeviceMutations,
  zoneId: number,
): BoundOperations<K> {
  return bind(row.operations, ops, zoneId) as BoundOperations<K>;
}
