// Editor tests run the real store over the fake native side on a temporary project folder and
// render the whole page, so every panel is reached through the shell's router.
import * as fs from 'node:fs';
import * as path from 'node:path';
import { act, render, screen, within } from '@testing-library/react';
import { afterEach } from 'vitest';
import { FakeNative, makeTempFolder, removeTempFolder } from '../../tests/fake-native';
import { App, ProjectStoreProvider, i18n, setupTranslations } from '../shell';
import type { SelectedItem } from '../shell';
import { createProjectStore } from '../store';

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

/** Opens the folder in a fresh store and page, then shows the given selection. */
export async function openEditor(
  folder: string,
  selection: SelectedItem,
  options: { language?: 'fr' | 'en'; fake?: FakeNative } = {},
) {
  await i18n.changeLanguage(options.language ?? 'fr');
  const fake = options.fake ?? newFake();
  const store = createProjectStore(fake.commands);
  fake.answerDialog(folder);
  await store.getState().openProject();
  store.getState().selectItem(selection);
  fake.clearCalls();
  const view = render(
    <ProjectStoreProvider store={store}>
      <App />
    </ProjectStoreProvider>,
  );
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

export { screen, within };
