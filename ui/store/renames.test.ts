// Renamed zones: the file moves at Save, in an order that a stop at any moment cannot break,
// and a name or an id that another zone holds waits as the zone's clash until it is free.
import * as fs from 'node:fs';
import * as path from 'node:path';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { CallRecord } from '../../tests/fake-native';
import { parseJson, stringifyJson } from '../model';
import type { ProjectStore } from './index';
import {
  fileExists,
  listFiles,
  opened,
  projectFolder,
  projectWith,
  readFile,
  zoneFileText,
  zonesConfigText,
} from './test-support';
import { createZoneFiles, fileVerdict } from './zoneFiles';
import { createZoneKeys } from './zoneKeys';

vi.mock('../analytics', () => import('./analytics-mock'));

beforeEach(() => {
  vi.clearAllMocks();
});

const listOnDisk = (folder: string) =>
  (parseJson(readFile(folder, 'zones.config.json')) as { zones: { id: number; name: string; filename: string }[] })
    .zones;

const salonAndCuisine = () =>
  projectWith([
    { id: 1, name: 'Salon' },
    { id: 2, name: 'Cuisine' },
  ]);

/** Waits until the queued look-ups a change left behind have settled. */
const settles = (check: () => void) => vi.waitFor(check, { timeout: 2000, interval: 2 });

describe('a renamed zone is never lost', () => {
  it('rename, then close without saving: the next open finds every zone with its data, and the names are free', async () => {
    const folder = projectWith([
      { id: 1, name: 'Salle à manger', filename: 'Salleamanger' },
      { id: 2, name: 'Cuisine' },
    ]);
    const files = listFiles(folder);
    const first = await opened(folder);
    await first.state().updateZoneConfig(1, 'name', 'Séjour');
    await first.state().updateZoneConfig(2, 'filename', 'Kitchen');
    first.state().updateZoneData(1, 'ws_url', 'ws://jamais.enregistre');
    expect(first.state().zonesConfig!.zones.map((z) => z.filename)).toEqual(['Sejour', 'Kitchen']);
    expect(first.fake.calls.filter((c) => c.cmd !== 'exists')).toEqual([]);
    expect(listFiles(folder)).toEqual(files);

    const { state } = await opened(folder);
    expect([...state().loadedZones.values()].map((z) => [z.isLoaded, z.data])).toEqual([
      [true, JSON.parse(zoneFileText(1, 'Salle à manger'))],
      [true, JSON.parse(zoneFileText(2, 'Cuisine'))],
    ]);
    // Nothing was left behind that would refuse the same rename or addition now.
    await state().updateZoneConfig(1, 'name', 'Séjour');
    await state().addZone('Kitchen', 'fork.knife');
    expect(state().error).toBeNull();
    expect(state().zonesConfig!.zones.map((z) => z.filename)).toEqual(['Sejour', 'Cuisine', 'Kitchen']);
    expect(state().zoneClashes.size).toBe(0);
  });

  it("closing without saving takes away the files no list on disk names: an added zone, a failed save's copies", async () => {
    const folder = salonAndCuisine();
    const files = listFiles(folder);
    const { fake, state } = await opened(folder);
    await state().addZone('Bureau', 'desktopcomputer');
    await state().updateZoneConfig(1, 'name', 'Séjour');
    // The list cannot be written: the renamed zone's copy is left beside the former file.
    fake.inject({ cmd: 'write_text_file', path: /zones\.config\.json$/, fail: 'disque plein', times: 1 });
    await state().saveProject();
    expect(listFiles(folder)).toEqual([
      'Bureau.json',
      'Cuisine.json',
      'Salon.json',
      'Sejour.json',
      'zones.config.json',
    ]);

    await state().discardUnsavedFiles();
    expect(listFiles(folder)).toEqual(files);
    const again = await opened(folder);
    await again.state().addZone('Bureau', 'desktopcomputer');
    await again.state().updateZoneConfig(1, 'name', 'Séjour');
    expect(again.state().error).toBeNull();
    expect(again.state().zonesConfig!.zones.map((z) => z.filename)).toEqual(['Sejour', 'Cuisine', 'Bureau']);
  });

  it('closing without saving keeps what a save put on the list', async () => {
    const folder = salonAndCuisine();
    const { state } = await opened(folder);
    await state().addZone('Bureau', 'desktopcomputer');
    await state().saveProject();
    state().updateZoneData(3, 'ws_url', 'ws://jamais.enregistre');
    await state().discardUnsavedFiles();
    expect(listFiles(folder)).toEqual(['Bureau.json', 'Cuisine.json', 'Salon.json', 'zones.config.json']);
  });

  it('rename, then Save, then reopen: the zone opens under its new name and the former file is gone', async () => {
    const folder = projectWith([
      { id: 1, name: 'Salle à manger', filename: 'Salleamanger' },
      { id: 2, name: 'Cuisine' },
    ]);
    const { fake, state } = await opened(folder);
    await state().updateZoneConfig(1, 'name', 'Séjour');
    state().updateZoneData(1, 'room_name', 'Séjour');
    fake.clearCalls();
    await state().saveProject();
    expect(fake.calls).toEqual([
      { cmd: 'write_text_file', path: `${folder}/Sejour.json` },
      { cmd: 'write_text_file', path: `${folder}/zones.config.json` },
      { cmd: 'write_text_file', path: `${folder}/Cuisine.json` },
      { cmd: 'exists', path: `${folder}/Salleamanger.json` },
      { cmd: 'remove', path: `${folder}/Salleamanger.json` },
    ]);
    expect(state().hasUnsavedChanges).toBe(false);
    expect(listFiles(folder)).toEqual(['Cuisine.json', 'Sejour.json', 'zones.config.json']);

    const reopened = await opened(folder);
    const zone = reopened.state().loadedZones.get(1)!;
    expect(zone.config).toEqual({ id: 1, name: 'Séjour', filename: 'Sejour', icon: 'house.fill' });
    expect(zone.data!.room_name).toBe('Séjour');
  });

  it.each([
    ['at once', false],
    ['each change settled', true],
  ])('rename and rename back, %s: Save sends the commands of a save without renames', async (_pace, settled) => {
    const folder = salonAndCuisine();
    const { fake, state } = await opened(folder);
    const back = [state().updateZoneConfig(1, 'name', 'Séjour')];
    if (settled) await back[0];
    back.push(state().updateZoneConfig(1, 'name', 'Salon'));
    await Promise.all(back);
    // Only the look for a free Sejour.json, when it had the time to run.
    expect(fake.calls).toEqual(settled ? [{ cmd: 'exists', path: `${folder}/Sejour.json` }] : []);
    fake.clearCalls();
    await state().saveProject();
    expect(fake.calls).toEqual(
      ['zones.config', 'Salon', 'Cuisine'].map((name) => ({ cmd: 'write_text_file', path: `${folder}/${name}.json` })),
    );
    expect(listFiles(folder)).toEqual(['Cuisine.json', 'Salon.json', 'zones.config.json']);
  });

  describe('a save with renames stopped at any command', () => {
    const CAVE = '{ pas du json';
    // A, renamed and loaded; B, renamed but unreadable (its text is copied); C, only edited.
    async function editedProject() {
      const folder = projectFolder({
        'zones.config.json': zonesConfigText([
          { id: 1, name: 'Salle à manger', filename: 'Salleamanger' },
          { id: 2, name: 'Cave' },
          { id: 3, name: 'Cuisine' },
        ]),
        'Salleamanger.json': zoneFileText(1, 'Salle à manger'),
        'Cave.json': CAVE,
        'Cuisine.json': zoneFileText(3, 'Cuisine'),
      });
      const env = await opened(folder);
      await env.state().updateZoneConfig(1, 'name', 'Séjour');
      await env.state().updateZoneConfig(2, 'filename', 'Cellier');
      env.state().updateZoneData(1, 'room_name', 'Séjour');
      env.state().updateZoneData(3, 'room_name', 'Cuisine ouverte');
      env.fake.clearCalls();
      return { folder, ...env };
    }

    it('sends the moves first, the list, the other zones, then the removals', async () => {
      const { folder, fake, state } = await editedProject();
      await state().saveProject();
      expect(fake.calls.map((c) => `${c.cmd} ${path.basename(c.path)}`)).toEqual([
        'write_text_file Sejour.json',
        'exists Cave.json',
        'read_text_file Cave.json',
        'write_text_file Cellier.json',
        'write_text_file zones.config.json',
        'write_text_file Cuisine.json',
        'exists Salleamanger.json',
        'remove Salleamanger.json',
        'exists Cave.json',
        'remove Cave.json',
      ]);
      expect(readFile(folder, 'Cellier.json')).toBe(CAVE);
      expect(listFiles(folder)).toEqual(['Cellier.json', 'Cuisine.json', 'Sejour.json', 'zones.config.json']);
    });

    it.each(Array.from({ length: 11 }, (_, k) => k))(
      'after %i commands: every zone of the list on disk opens with its data, saved or newer',
      async (k) => {
        const { folder, fake, state } = await editedProject();
        let sent = 0;
        fake.inject({ path: () => sent++ >= k, fail: 'coupure de courant' });
        await state().saveProject();
        expect(state().error).toBe(k < 10 ? 'Erreur lors de la sauvegarde : coupure de courant' : null);

        // A new store over the same folder, as after the program was stopped.
        const next = await opened(folder);
        const list = listOnDisk(folder);
        for (const entry of list) expect(fileExists(folder, `${entry.filename}.json`), entry.filename).toBe(true);
        const zones = next.state().loadedZones;
        expect(['Salle à manger', 'Séjour']).toContain(zones.get(1)!.data!.room_name);
        expect(['Cuisine', 'Cuisine ouverte']).toContain(zones.get(3)!.data!.room_name);
        expect(readFile(folder, `${list[1]!.filename}.json`)).toBe(CAVE);
        // The list on disk is the old one until the list itself was written.
        expect(list.map((e) => e.filename)).toEqual(
          k <= 4 ? ['Salleamanger', 'Cave', 'Cuisine'] : ['Sejour', 'Cellier', 'Cuisine'],
        );
      },
    );
  });

  it('a former file whose removal failed goes at the next save, and its name is taken until then', async () => {
    const folder = salonAndCuisine();
    const { fake, state } = await opened(folder);
    await state().updateZoneConfig(1, 'name', 'Séjour');
    fake.inject({ cmd: 'remove', fail: 'fichier verrouillé', times: 1 });
    await state().saveProject();
    expect(state().error).toBe('Erreur lors de la sauvegarde : fichier verrouillé');
    expect(listOnDisk(folder).map((e) => e.filename)).toEqual(['Sejour', 'Cuisine']);
    expect(listFiles(folder)).toEqual(['Cuisine.json', 'Salon.json', 'Sejour.json', 'zones.config.json']);

    await state().updateZoneConfig(2, 'name', 'Salon');
    expect(state().zoneClashes.get(2)).toEqual({ filename: 'Salon' });
    await state().saveProject();
    await settles(() => expect(state().zonesConfig!.zones[1]!.filename).toBe('Salon'));
    expect(listFiles(folder)).toEqual(['Cuisine.json', 'Sejour.json', 'zones.config.json']);
    expect(state().zoneClashes.size).toBe(0);
    expect(state().error).toBeNull();
  });

  it('a file written by a save that failed before the list goes with the next save', async () => {
    const folder = salonAndCuisine();
    const { fake, state } = await opened(folder);
    await state().updateZoneConfig(1, 'name', 'Séjour');
    fake.inject({ cmd: 'write_text_file', path: /zones\.config\.json$/, fail: 'disque plein', times: 1 });
    await state().saveProject();
    expect(listFiles(folder)).toEqual(['Cuisine.json', 'Salon.json', 'Sejour.json', 'zones.config.json']);
    // Back to its file on disk, which needs no look; the copy under the new name is no other zone's.
    await state().updateZoneConfig(1, 'name', 'Salon');
    await state().updateZoneConfig(2, 'name', 'Séjour');
    expect(state().zonesConfig!.zones.map((z) => z.filename)).toEqual(['Salon', 'Cuisine']);
    expect(state().zoneClashes.get(2)).toEqual({ filename: 'Sejour' });

    await state().saveProject();
    await settles(() => expect(state().zonesConfig!.zones[1]!.filename).toBe('Sejour'));
    expect(listFiles(folder)).toEqual(['Cuisine.json', 'Salon.json', 'zones.config.json']);
  });

  it('a name freed by a rename is taken until the save', async () => {
    const folder = salonAndCuisine();
    const { fake, state } = await opened(folder);
    await state().updateZoneConfig(1, 'name', 'Séjour');
    await state().addZone('Salon', 'sofa.fill');
    expect(state().error).toBe('Une zone avec le fichier "Salon.json" existe déjà');
    await state().updateZoneConfig(2, 'filename', 'Salon');
    expect(state().zonesConfig!.zones.map((z) => z.filename)).toEqual(['Sejour', 'Cuisine']);
    await state().updateZoneConfig(2, 'name', 'Salon');
    expect(state().zonesConfig!.zones[1]).toMatchObject({ name: 'Salon', filename: 'Cuisine' });
    expect(state().zoneClashes).toEqual(new Map([[2, { filename: 'Salon' }]]));
    expect(fake.calls.filter((c) => c.cmd === 'write_text_file')).toEqual([]);

    fake.clearCalls();
    await state().saveProject();
    await settles(() => expect(state().zonesConfig!.zones[1]!.filename).toBe('Salon'));
    expect(state().zoneClashes.size).toBe(0);
    // The removal's own check, then one look on the clash's behalf.
    expect(fake.calls.filter((c) => c.path === `${folder}/Salon.json` && c.cmd === 'exists')).toHaveLength(2);
    expect(state().hasUnsavedChanges).toBe(true);
    await state().saveProject();
    const reopened = (await opened(folder)).state();
    expect([...reopened.loadedZones.values()].map((z) => [z.config.filename, z.data!.room_name])).toEqual([
      ['Sejour', 'Salon'],
      ['Salon', 'Cuisine'],
    ]);
    expect(listFiles(folder)).toEqual(['Salon.json', 'Sejour.json', 'zones.config.json']);
  });

  it('deleting a renamed zone removes the file it has on disk, and frees its name', async () => {
    const folder = salonAndCuisine();
    const { fake, state } = await opened(folder);
    await state().updateZoneConfig(1, 'name', 'Séjour');
    fake.clearCalls();
    await state().deleteZone(1);
    expect(fake.calls).toEqual([
      { cmd: 'exists', path: `${folder}/Salon.json` },
      { cmd: 'remove', path: `${folder}/Salon.json` },
    ]);
    expect(listFiles(folder)).toEqual(['Cuisine.json', 'zones.config.json']);
    await state().updateZoneConfig(2, 'name', 'Salon');
    expect(state().zonesConfig!.zones[0]!.filename).toBe('Salon');
  });

  it('typing while a save runs: the name the save frees is taken until its file is gone', async () => {
    const folder = salonAndCuisine();
    const { fake, state } = await opened(folder);
    await state().updateZoneConfig(1, 'name', 'Séjour');
    const gate = fake.hold({ cmd: 'write_text_file', path: `${folder}/zones.config.json` });
    const save = state().saveProject();
    await gate.reached;
    const keys = ['S', 'Sa', 'Sal', 'Salo', 'Salon'].map((name) => state().updateZoneConfig(2, 'name', name));
    expect(state().zoneClashes.get(2)).toEqual({ filename: 'Salon' });
    gate.release();
    await Promise.all([save, ...keys]);
    await settles(() => expect(state().zonesConfig!.zones[1]!.filename).toBe('Salon'));
    expect(state().hasUnsavedChanges).toBe(true);
    await state().saveProject();
    const reopened = (await opened(folder)).state();
    expect([...reopened.loadedZones.values()].map((z) => [z.config.name, z.config.filename, z.data!.zone_id])).toEqual([
      ['Séjour', 'Sejour', 1],
      ['Salon', 'Salon', 2],
    ]);
  });

  it("a save clicked while a name's look waits moves the file to the name it settles on", async () => {
    const folder = projectWith([{ id: 1, name: 'Salon' }]);
    const { fake, state } = await opened(folder);
    const gate = fake.hold({ cmd: 'exists', path: `${folder}/Sejour.json` });
    const rename = state().updateZoneConfig(1, 'name', 'Séjour');
    await gate.reached;
    const save = state().saveProject();
    gate.release();
    await Promise.all([rename, save]);
    expect(listOnDisk(folder)[0]).toMatchObject({ name: 'Séjour', filename: 'Sejour' });
    expect(listFiles(folder)).toEqual(['Sejour.json', 'zones.config.json']);
    expect(state().hasUnsavedChanges).toBe(false);
  });
});

describe('an entry whose file name is zones.config', () => {
  const LIST = zonesConfigText([
    { id: 1, name: 'Liste', filename: 'zones.config' },
    { id: 2, name: 'Salon' },
  ]);
  const project = () => projectFolder({ 'zones.config.json': LIST, 'Salon.json': zoneFileText(2, 'Salon') });

  it('gets a load error, and the other zones load', async () => {
    const { state } = await opened(project());
    expect(state().loadedZones.get(1)).toMatchObject({
      isLoaded: false,
      data: null,
      loadError: 'Fichier zones.config.json réservé à la liste des zones',
    });
    expect(state().loadedZones.get(2)!.isLoaded).toBe(true);
  });

  it.each<[string, (s: () => ProjectStore) => Promise<unknown>]>([
    ['Save', (s) => s().saveProject()],
    ['its deletion', (s) => s().deleteZone(1)],
    [
      'its rename, then Save',
      async (s) => {
        await s().updateZoneConfig(1, 'name', 'Bureau');
        await s().saveProject();
      },
    ],
    ['adding a zone of that name', (s) => s().addZone('zones.config', 'x')],
  ])('%s leaves zones.config.json to the list', async (_what, run) => {
    const folder = project();
    const { fake, state } = await opened(folder);
    await run(state);
    const calls = fake.calls.filter((c: CallRecord) => c.path.endsWith('/zones.config.json'));
    // Written, when it was, once and as the list; never read, copied or removed.
    expect(calls.length).toBeLessThanOrEqual(1);
    expect(calls.every((c) => c.cmd === 'write_text_file')).toBe(true);
    expect(readFile(folder, 'zones.config.json')).toBe(calls.length === 1 ? stringifyJson(state().zonesConfig) : LIST);
    expect(fileExists(folder, 'Bureau.json')).toBe(false);
  });

  it('is a taken file name for every zone, even the one listed under it', () => {
    const files = createZoneFiles();
    const keys = createZoneKeys();
    const entry = { id: 1, name: 'Liste', filename: 'zones.config', icon: 'x' };
    files.onDisk.set(keys.keyOf(entry), 'zones.config');
    const config = { zones: [entry] };
    expect(fileVerdict(files, keys, config, keys.keyOf(entry), 'zones.config')).toBe('taken');
    expect(fileVerdict(files, keys, config, null, 'zones.config')).toBe('taken');
    expect(fileVerdict(files, keys, config, null, 'Bureau')).toBe('ask');
  });
});

describe('typing into the zone list', () => {
  const prefixes = (text: string) => Array.from({ length: text.length }, (_, i) => text.slice(0, i + 1));

  it.each([
    ['at once', false],
    ['each key settled', true],
  ])('"Cuisine 2" into the name of Salon beside Cuisine, %s, ends as typed', async (_pace, settled) => {
    const folder = salonAndCuisine();
    const { fake, state } = await opened(folder);
    fake.inject({ cmd: 'exists', delayMs: settled ? 0 : 5 });
    const pending: Promise<void>[] = [];
    for (const name of prefixes('Cuisine 2')) {
      pending.push(state().updateZoneConfig(1, 'name', name));
      // The store holds the name at once, whatever the file work left to do.
      expect(state().zonesConfig!.zones[0]!.name).toBe(name);
      if (settled) await pending.at(-1);
      if (settled && name === 'Cuisine') {
        expect(state().zonesConfig!.zones[0]!.filename).toBe('Cuisin');
        expect(state().zoneClashes.get(1)).toEqual({ filename: 'Cuisine' });
        expect(state().error).toBe('Une zone avec le fichier "Cuisine.json" existe déjà');
      }
    }
    await Promise.all(pending);
    expect(state().zonesConfig!.zones[0]).toMatchObject({ name: 'Cuisine 2', filename: 'Cuisine2' });
    expect(state().loadedZones.get(1)!.config.filename).toBe('Cuisine2');
    expect(state().zoneClashes.size).toBe(0);
    expect(state().error).toBeNull();
    expect(listFiles(folder)).toEqual(['Cuisine.json', 'Salon.json', 'zones.config.json']);
  });

  it.each([
    ['at once', false],
    ['each key settled', true],
  ])('"25" into an id beside id 2, %s, ends as 25', async (_pace, settled) => {
    const { state } = await opened(salonAndCuisine());
    const pending = [state().updateZoneConfig(1, 'id', 2)];
    if (settled) await pending[0];
    expect(state().zonesConfig!.zones[0]!.id).toBe(1);
    expect(state().zoneClashes).toEqual(new Map([[1, { id: 2 }]]));
    expect(state().error).toBe("L'ID 2 est déjà utilisé par une autre zone");
    pending.push(state().updateZoneConfig(1, 'id', 25));
    await Promise.all(pending);
    expect(state().zonesConfig!.zones.map((z) => z.id)).toEqual([25, 2]);
    expect([...state().loadedZones.keys()]).toEqual([25, 2]);
    expect(state().zoneClashes.size).toBe(0);
    expect(state().error).toBeNull();
  });

  it('a name and an id that end on a clash keep the last free file name and id', async () => {
    const { state } = await opened(
      projectWith([
        { id: 1, name: 'Salon' },
        { id: 2, name: 'Cuisine' },
        { id: 3, name: 'Bureau' },
      ]),
    );
    for (const name of prefixes('Cuisine')) await state().updateZoneConfig(1, 'name', name);
    await state().updateZoneConfig(1, 'id', 3);
    expect(state().zonesConfig!.zones[0]).toMatchObject({ id: 1, name: 'Cuisine', filename: 'Cuisin' });
    expect(state().zoneClashes).toEqual(new Map([[1, { id: 3, filename: 'Cuisine' }]]));
    // An emptied id field reads 0, an id like any other.
    await state().updateZoneConfig(1, 'id', 0);
    expect(state().zonesConfig!.zones[0]!.id).toBe(0);
    expect(state().zoneClashes).toEqual(new Map([[0, { filename: 'Cuisine' }]]));
  });

  const released: [string, (s: ProjectStore) => Promise<unknown>, { id: number; filename: string }, object][] = [
    ['takes another id', (s) => s.updateZoneConfig(2, 'id', 9), { id: 2, filename: 'Cuisin' }, { filename: 'Cuisine' }],
    [
      'is renamed, then saved',
      async (s) => {
        await s.updateZoneConfig(2, 'name', 'Cellier');
        await s.saveProject();
      },
      { id: 1, filename: 'Cuisine' },
      { id: 2 },
    ],
    ['is deleted', (s) => s.deleteZone(2), { id: 2, filename: 'Cuisine' }, {}],
  ];
  it.each(released)(
    'a clash ends when the other zone %s, and the store takes what was typed',
    async (_what, run, end, left) => {
      const { state } = await opened(salonAndCuisine());
      for (const name of prefixes('Cuisine')) await state().updateZoneConfig(1, 'name', name);
      await state().updateZoneConfig(1, 'id', 2);
      expect(state().zoneClashes.get(1)).toEqual({ id: 2, filename: 'Cuisine' });
      await run(state());
      await settles(() => expect(state().zonesConfig!.zones[0]).toMatchObject(end));
      expect(state().zoneClashes).toEqual(Object.keys(left).length === 0 ? new Map() : new Map([[end.id, left]]));
      expect(state().error).toBeNull();
      expect(state().hasUnsavedChanges).toBe(true);
    },
  );

  it('a typed file name that is taken is refused and ends the wait of the name', async () => {
    const folder = salonAndCuisine();
    fs.writeFileSync(path.join(folder, 'Cellier.json'), '{"à": "garder"}');
    const { state } = await opened(folder);
    await state().updateZoneConfig(1, 'name', 'Cuisine');
    expect(state().zoneClashes.get(1)).toEqual({ filename: 'Cuisine' });
    await state().updateZoneConfig(1, 'filename', 'Cellier');
    expect(state().error).toBe('Une zone avec le fichier "Cellier.json" existe déjà');
    expect(state().zonesConfig!.zones[0]!.filename).toBe('Salon');
    expect(state().zoneClashes.size).toBe(0);
    await state().updateZoneConfig(1, 'filename', 'Grenier');
    expect(state().zonesConfig!.zones[0]).toMatchObject({ name: 'Cuisine', filename: 'Grenier' });
    expect(state().error).toBeNull();
    // The other zone letting go of Cuisine changes nothing now.
    await state().deleteZone(2);
    expect(state().zonesConfig!.zones[0]!.filename).toBe('Grenier');
  });

  it('a clash with a file in the folder is looked at again once files change, one look each time', async () => {
    const folder = salonAndCuisine();
    fs.writeFileSync(path.join(folder, 'Cave.json'), '{"à": "garder"}');
    const { fake, state } = await opened(folder);
    await state().updateZoneConfig(1, 'name', 'Cave');
    expect(state().zoneClashes.get(1)).toEqual({ filename: 'Cave' });
    const looks = () => fake.calls.filter((c) => c.path === `${folder}/Cave.json`).length;
    expect(looks()).toBe(1);
    // Edits elsewhere in the list change nothing in the folder: no new look.
    for (const name of ['C', 'Ce', 'Cel']) await state().updateZoneConfig(2, 'name', name);
    expect(looks()).toBe(1);
    await state().deleteZone(2);
    await settles(() => expect(looks()).toBe(2));
    fs.rmSync(path.join(folder, 'Cave.json'));
    await state().saveProject();
    await settles(() => expect(state().zonesConfig!.zones[0]!.filename).toBe('Cave'));
    expect(looks()).toBe(3);
  });

  it('is cleared when the project is left', async () => {
    const { state } = await opened(salonAndCuisine());
    await state().updateZoneConfig(1, 'id', 2);
    expect(state().zoneClashes.size).toBe(1);
    state().goToWelcome();
    expect(state().zoneClashes.size).toBe(0);
  });
});
