// Shared set-up of the store tests: a project folder on disk, a store over the fake native side.
import * as fs from 'node:fs';
import * as path from 'node:path';
import { afterEach } from 'vitest';
import { FakeNative, makeTempFolder, removeTempFolder } from '../../tests/fake-native';
import { createProjectStore } from './index';

const folders: string[] = [];
afterEach(() => {
  for (const folder of folders.splice(0)) removeTempFolder(folder);
});

/** A temporary folder holding the given files (a text is written as UTF-8). */
export function projectFolder(files: Record<string, string | Buffer> = {}): string {
  const folder = makeTempFolder('orlune-store-');
  folders.push(folder);
  for (const [name, content] of Object.entries(files)) fs.writeFileSync(path.join(folder, name), content);
  return folder;
}

export function readFile(folder: string, name: string): string {
  return fs.readFileSync(path.join(folder, name), 'utf8');
}

export function fileExists(folder: string, name: string): boolean {
  return fs.existsSync(path.join(folder, name));
}

export function listFiles(folder: string): string[] {
  return fs.readdirSync(folder).sort();
}

export function setup() {
  const fake = new FakeNative();
  const store = createProjectStore(fake.commands);
  return { fake, store, state: () => store.getState() };
}

/** Opens `folder` through the dialog and waits for every zone file to load. */
export async function opened(folder: string) {
  const env = setup();
  env.fake.answerDialog(folder);
  await env.state().openProject();
  env.fake.clearCalls();
  return env;
}

export interface ZoneSpec {
  id: number;
  name: string;
  filename?: string;
  icon?: string;
}

export function zonesConfigText(zones: ZoneSpec[]): string {
  const entries = zones.map((z) => ({
    id: z.id,
    name: z.name,
    filename: z.filename ?? z.name,
    icon: z.icon ?? 'house.fill',
  }));
  return JSON.stringify({ zones: entries }, null, 2);
}

/** A zone file with a valid URL and no devices: no issues but the two global warnings. */
export function zoneFileText(id: number, roomName: string, wsUrl = 'ws://10.0.0.2:8080'): string {
  return JSON.stringify(
    {
      zone_id: id,
      room_name: roomName,
      ws_url: wsUrl,
      devices: { lights: [], global: { commands: { digital: { power_on: 1, power_off: 2 } } } },
    },
    null,
    2,
  );
}

/** A project folder with one zone file per zone. */
export function projectWith(zones: ZoneSpec[]): string {
  const files: Record<string, string> = { 'zones.config.json': zonesConfigText(zones) };
  for (const z of zones) files[`${z.filename ?? z.name}.json`] = zoneFileText(z.id, z.name);
  return projectFolder(files);
}
