// Editor tests run the real store over the fake native side on a temporary project folder and
// render the main panel as the page does, so every panel is reached through the router with the
// store's operations bound to the selected zone.
import * as fs from 'node:fs';
import * as path from 'node:path';
import { act, render, screen, within } from '@testing-library/react';
import { useSyncExternalStore } from 'react';
import type { ReactNode } from 'react';
import { afterEach } from 'vitest';
import { FakeNative, makeTempFolder, removeTempFolder } from '../../tests/fake-native';
import { i18n, setupTranslations } from '../shared';
import { createProjectStore, deviceOperations } from '../store';
import type { ProjectStoreApi, SelectedItem } from '../store';
import { renderPanel, useVideoSections } from './panels';

setupTranslations();

const folders: string[] = [];
afterEach(() => {
  for (const folder of folders.splice(0)) removeTempFolder(folder);
});

export interface ZoneFixture {
  id: number;
  name: string;
  filename?: string;
  /** The zone file's content; a text is written as it stands, anything else as JSON. */
  data?: unknown;
}

export function zoneData(devices: Record<string, unknown>, extra: Record<string, unknown> = {}) {
  return { zone_id: 1, room_name: 'Salon', ws_url: 'ws://host', devices, ...extra };
}

export function projectFolder(zones: ZoneFixture[]): string {
  const folder = makeTempFolder('orlune-editors-');
  folders.push(folder);
  const entries = zones.map((z) => ({
    id: z.id,
    name: z.name,
    filename: z.filename ?? z.name,
    icon: 'house.fill',
  }));
  fs.writeFileSync(path.join(folder, 'zones.config.json'), JSON.stringify({ zones: entries }, null, 2));
  for (const z of zones) {
    if (z.data === undefined) continue;
    const text = typeof z.data === 'string' ? z.data : JSON.stringify(z.data, null, 2);
    fs.writeFileSync(path.join(folder, `${z.filename ?? z.name}.json`), text);
  }
  return folder;
}

export function readProjectFile(folder: string, name: string): string {
  return fs.readFileSync(path.join(folder, name), 'utf8');
}

export function projectFiles(folder: string): string[] {
  return fs.readdirSync(folder).sort();
}

export function newFake(): FakeNative {
  return new FakeNative();
}

const versions = new WeakMap<ProjectStoreApi, { version: number; subscribe: (onChange: () => void) => () => void }>();

/** Every change of the store draws again; the version stands for the state. */
function useStoreVersion(store: ProjectStoreApi): number {
  let source = versions.get(store);
  if (!source) {
    const counter = {
      version: 0,
      subscribe: (onChange: () => void) =>
        store.subscribe(() => {
          counter.version += 1;
          onChange();
        }),
    };
    versions.set(store, counter);
    source = counter;
  }
  const { subscribe } = source;
  return useSyncExternalStore(subscribe, () => source.version);
}

/** The main panel as the page draws it, for the store's current selection. */
function MainContent({ store }: { store: ProjectStoreApi }): ReactNode {
  useStoreVersion(store);
  const state = store.getState();
  const videoSections = useVideoSections(state.selectedItem?.type);
  return (
    <div className="main-content">
      {renderPanel(
        state.selectedItem,
        state.loadedZones,
        state.zonesConfig,
        state.updateZoneData,
        {
          updateZoneConfig: state.updateZoneConfig,
          addZone: state.addZone,
          deleteZone: state.deleteZone,
          error: state.error,
          zoneClashes: state.zoneClashes,
        },
        deviceOperations(store),
        videoSections,
      )}
    </div>
  );
}

export interface OpenOptions {
  language?: 'fr' | 'en';
  fake?: FakeNative;
}

/** Opens the folder in a fresh store over the fake native side and selects the given item. */
export async function openProjectStore(folder: string, selection: SelectedItem, options: OpenOptions = {}) {
  await i18n.changeLanguage(options.language ?? 'fr');
  const fake = options.fake ?? newFake();
  const store = createProjectStore(fake.commands);
  fake.answerDialog(folder);
  await store.getState().openProject();
  store.getState().selectItem(selection);
  fake.clearCalls();
  return { fake, store };
}

/** What a test drives once its page is drawn: the panel, the store and the fake. */
export function driver(fake: FakeNative, store: ProjectStoreApi, view: ReturnType<typeof render>) {
  const panel = () => view.container.querySelector<HTMLElement>('.main-content')!;
  return {
    fake,
    store,
    state: () => store.getState(),
    view,
    panel,
    inPanel: () => within(panel()),
    select: (item: SelectedItem) => act(() => store.getState().selectItem(item)),
    cards: () => Array.from(panel().querySelectorAll<HTMLElement>('.card[data-testid="device-card"]')),
  };
}

/** Opens the folder in a fresh store, shows the given selection and draws its panel. */
export async function openEditor(folder: string, selection: SelectedItem, options: OpenOptions = {}) {
  const { fake, store } = await openProjectStore(folder, selection, options);
  return driver(fake, store, render(<MainContent store={store} />));
}

export { screen, within };
