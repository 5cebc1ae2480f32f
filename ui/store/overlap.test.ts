// Operations that overlap: file work runs one step at a time in call order, each step on the
// state as it is when it runs; edits without file work apply at once.
import * as fs from 'node:fs';
import * as path from 'node:path';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import * as analytics from '../analytics';
import { listFiles, opened, projectWith, readFile, zoneFileText } from './test-support';

vi.mock('../analytics', () => import('./analytics-mock'));

beforeEach(() => {
  vi.clearAllMocks();
});

describe('file work in call order', () => {
  it('a file name committed on blur and Save clicked at once: the save writes the new name', async () => {
    const folder = projectWith([{ id: 1, name: 'Salon' }]);
    const { fake, state } = await opened(folder);
    fake.inject({ delayMs: 5 });
    state().updateZoneData(1, 'room_name', 'Séjour');
    await Promise.all([state().updateZoneConfig(1, 'filename', 'Sejour'), state().saveProject()]);
    expect(listFiles(folder)).toEqual(['Sejour.json', 'zones.config.json']);
    expect(JSON.parse(readFile(folder, 'zones.config.json')).zones[0].filename).toBe('Sejour');
    expect(JSON.parse(readFile(folder, 'Sejour.json')).room_name).toBe('Séjour');
    expect(state().hasUnsavedChanges).toBe(false);
    expect(fake.maxConcurrent).toBe(1);
  });

  it('typing a name ends under the last name, and Save moves the file once', async () => {
    const folder = projectWith([{ id: 1, name: 'Bureau' }]);
    const { fake, state } = await opened(folder);
    fake.inject({ cmd: 'exists', delayMs: 3 });
    const steps = ['S', 'Sa', 'Sal', 'Sal ', 'Salo', 'Salon'].map((name) => state().updateZoneConfig(1, 'name', name));
    await Promise.all(steps);
    expect(state().zonesConfig!.zones[0]).toMatchObject({ name: 'Salon', filename: 'Salon' });
    expect(state().loadedZones.get(1)!.config.filename).toBe('Salon');
    expect(listFiles(folder)).toEqual(['Bureau.json', 'zones.config.json']);
    await state().saveProject();
    expect(fake.calls.filter((c) => c.cmd === 'write_text_file')).toHaveLength(2);
    expect(listFiles(folder)).toEqual(['Salon.json', 'zones.config.json']);
    expect(state().error).toBeNull();
    expect(fake.maxConcurrent).toBe(1);
  });

  it('a keystroke back to the current file name waits behind the pending move', async () => {
    const folder = projectWith([{ id: 1, name: 'Bureau' }]);
    const { fake, state } = await opened(folder);
    fake.inject({ cmd: 'write_text_file', delayMs: 3 });
    const first = state().updateZoneConfig(1, 'name', 'Bureau2');
    const back = state().updateZoneConfig(1, 'name', 'Bureau');
    expect(state().zonesConfig!.zones[0]!.name).toBe('Bureau');
    await Promise.all([first, back]);
    expect(state().zonesConfig!.zones[0]).toMatchObject({ name: 'Bureau', filename: 'Bureau' });
    expect(listFiles(folder)).toEqual(['Bureau.json', 'zones.config.json']);
  });

  it('an id typed while a move of the same zone is pending is applied after it', async () => {
    const folder = projectWith([{ id: 1, name: 'Bureau' }]);
    const { state } = await opened(folder);
    const move = state().updateZoneConfig(1, 'filename', 'Office');
    const id = state().updateZoneConfig(1, 'id', 7);
    await Promise.all([move, id]);
    expect(state().zonesConfig!.zones[0]).toMatchObject({ id: 7, filename: 'Office' });
    expect([...state().loadedZones.keys()]).toEqual([7]);
  });

  it('a double click on add creates one zone', async () => {
    const folder = projectWith([]);
    const { state } = await opened(folder);
    await Promise.all([state().addZone('Salon', 'sofa.fill'), state().addZone('Salon', 'sofa.fill')]);
    expect(state().zonesConfig!.zones).toHaveLength(1);
    expect(state().error).toBe('Une zone avec le fichier "Salon.json" existe déjà');
    expect(analytics.trackZoneCreated).toHaveBeenCalledTimes(1);
  });

  it('a queued delete finds its zone after ids were changed while it waited', async () => {
    const folder = projectWith([
      { id: 1, name: 'A' },
      { id: 2, name: 'B' },
    ]);
    const { fake, state } = await opened(folder);
    const gate = fake.hold({ cmd: 'write_text_file' });
    const save = state().saveProject();
    await gate.reached;
    const del = state().deleteZone(1);
    await state().updateZoneConfig(1, 'id', 5);
    await state().updateZoneConfig(2, 'id', 1);
    gate.release();
    await Promise.all([save, del]);
    expect(state().zonesConfig!.zones.map((z) => [z.id, z.name])).toEqual([[1, 'B']]);
    expect(listFiles(folder)).toEqual(['B.json', 'zones.config.json']);
    expect(analytics.trackZoneDeleted).toHaveBeenCalledWith('A');
  });
});

describe('edits while file work runs', () => {
  it('apply at once, and an edit made during a save stays unsaved', async () => {
    const folder = projectWith([{ id: 1, name: 'Salon' }]);
    const { fake, state } = await opened(folder);
    state().updateZoneData(1, 'room_name', 'avant');
    const gate = fake.hold({ cmd: 'write_text_file', path: `${folder}/Salon.json` });
    const save = state().saveProject();
    await gate.reached;
    state().updateZoneData(1, 'room_name', 'pendant');
    const icon = state().updateZoneConfig(1, 'icon', 'tv.fill');
    expect(state().loadedZones.get(1)!.data!.room_name).toBe('pendant');
    expect(state().zonesConfig!.zones[0]!.icon).toBe('tv.fill');
    gate.release();
    await Promise.all([save, icon]);
    expect(JSON.parse(readFile(folder, 'Salon.json')).room_name).toBe('avant');
    expect(state().hasUnsavedChanges).toBe(true);
    expect(state().toast).toBe('✅ Sauvegardé !');

    await state().saveProject();
    expect(state().hasUnsavedChanges).toBe(false);
    expect(JSON.parse(readFile(folder, 'Salon.json')).room_name).toBe('pendant');
  });

  it('a device mutation during a save stays unsaved too', async () => {
    const folder = projectWith([{ id: 1, name: 'Salon' }]);
    const { fake, state } = await opened(folder);
    const gate = fake.hold({ cmd: 'write_text_file' });
    const save = state().saveProject();
    await gate.reached;
    state().setLoadedZones((latest) => new Map(latest));
    state().setHasUnsavedChanges(true);
    gate.release();
    await save;
    expect(state().hasUnsavedChanges).toBe(true);
  });
});

describe('edits while the zone files load', () => {
  async function loading(zones: { id: number; name: string }[], wsUrl?: string) {
    const folder = projectWith(zones);
    if (wsUrl !== undefined) {
      for (const z of zones) fs.writeFileSync(path.join(folder, `${z.name}.json`), zoneFileText(z.id, z.name, wsUrl));
    }
    const env = await opened(projectWith([]));
    env.state().goToWelcome();
    env.fake.answerDialog(folder);
    const gate = env.fake.hold({ cmd: 'exists', path: `${folder}/${zones[0]!.name}.json` });
    const open = env.state().openProject();
    await gate.reached;
    return { ...env, folder, gate, open };
  }

  it('an added zone waits for the load and is kept', async () => {
    const { state, gate, open, folder } = await loading([
      { id: 1, name: 'Salon' },
      { id: 2, name: 'Cuisine' },
    ]);
    const add = state().addZone('Bureau', 'desktopcomputer');
    gate.release();
    await Promise.all([open, add]);
    expect([...state().loadedZones.keys()]).toEqual([1, 2, 3]);
    expect(state().loadedZones.get(1)!.isLoaded).toBe(true);
    expect(state().zonesConfig!.zones.map((z) => z.filename)).toEqual(['Salon', 'Cuisine', 'Bureau']);
    expect(listFiles(folder)).toContain('Bureau.json');
  });

  it('ids, icons and names edited meanwhile are kept, and the issues name the zone as it is', async () => {
    const { state, gate, open } = await loading(
      [
        { id: 1, name: 'Salon' },
        { id: 2, name: 'Cuisine' },
      ],
      '',
    );
    await state().updateZoneConfig(1, 'id', 10);
    await state().updateZoneConfig(2, 'icon', 'fork.knife');
    await state().updateZoneConfig(2, 'name', 'Cuisine ');
    gate.release();
    await open;
    expect([...state().loadedZones.keys()]).toEqual([10, 2]);
    expect(state().loadedZones.get(10)!.isLoaded).toBe(true);
    expect(state().loadedZones.get(10)!.config).toBe(state().zonesConfig!.zones[0]);
    expect(state().loadedZones.get(2)!.config).toMatchObject({ name: 'Cuisine ', icon: 'fork.knife' });
    expect(state().allErrors.map((i) => [i.id, i.path])).toEqual([
      ['Salon-ws_url', 'Salon'],
      ['Cuisine-ws_url', 'Cuisine '],
    ]);
  });

  it('a load still running when the project is left never lands in the next project', async () => {
    const { fake, state, gate, open } = await loading([
      { id: 1, name: 'Salon' },
      { id: 2, name: 'Cuisine' },
    ]);
    state().goToWelcome();
    const other = projectWith([{ id: 7, name: 'Bureau' }]);
    fake.answerDialog(other);
    const second = state().openProject();
    gate.release();
    await Promise.all([open, second]);
    expect(state().projectPath).toBe(other);
    expect([...state().loadedZones.keys()]).toEqual([7]);
    expect(state().zonesConfig!.zones.map((z) => z.name)).toEqual(['Bureau']);
    expect(analytics.trackProjectOpened).toHaveBeenCalledTimes(2);
    // The dropped load read no further file after it was left.
    expect(fake.calls.some((c) => c.path.endsWith('/Cuisine.json'))).toBe(false);
  });
});

describe('leaving the project', () => {
  it('drops queued file work of the former project', async () => {
    const folder = projectWith([{ id: 1, name: 'Salon' }]);
    const { fake, state } = await opened(folder);
    const gate = fake.hold({ cmd: 'write_text_file' });
    const save = state().saveProject();
    await gate.reached;
    const move = state().updateZoneConfig(1, 'filename', 'Sejour');
    const add = state().addZone('Bureau', 'x');
    state().goToWelcome();
    gate.release();
    await Promise.all([save, move, add]);
    expect(listFiles(folder)).toEqual(['Salon.json', 'zones.config.json']);
    expect(state().currentView).toBe('welcome');
    expect(state().toast).toBeNull();
    expect(analytics.trackProjectSaved).not.toHaveBeenCalled();
  });
});
