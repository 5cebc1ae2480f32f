import * as fs from 'node:fs';
import * as path from 'node:path';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import * as analytics from '../analytics';
import { countIssues, newZoneData, stringifyJson, validateZone } from '../model';
import { filenameFromName, sanitizeFilename, type ProjectStore } from './index';
import {
  fileExists,
  listFiles,
  opened,
  projectFolder,
  projectWith,
  readFile,
  setup,
  zoneFileText,
  zonesConfigText,
} from './test-support';

vi.mock('../analytics', () => import('./analytics-mock'));

beforeEach(() => {
  vi.clearAllMocks();
});

/** A project whose zones have a light without joins, so their issues name the zone. */
function projectWithLight(zones: { id: number; name: string }[]) {
  const folder = projectWith(zones);
  for (const z of zones) {
    const data = JSON.parse(zoneFileText(z.id, z.name));
    data.devices.lights = [{ name: 'Plafond', is_rgb: false, commands: { digital: {}, ushort: { intensity: 1 } } }];
    fs.writeFileSync(path.join(folder, `${z.name}.json`), JSON.stringify(data, null, 2));
  }
  return folder;
}

describe('file names', () => {
  it.each([
    ['Salle à manger', 'Salleamanger', 'Salleamanger'],
    ["Chambre d'Élise", 'ChambredElise', 'ChambredElise'],
    ['Salle-de-bain', 'Salledebain', 'Salle-de-bain'],
    ['chambre_enfants', 'chambreenfants', 'chambre_enfants'],
    ['salon.json', 'salonjson', 'salonjson'],
    ['Œuvre', 'uvre', 'uvre'],
    ['ß', 'zone', 'zone'],
    ['Σαλόνι', 'zone', 'zone'],
    ['居間', 'zone', 'zone'],
    ['', 'zone', 'zone'],
    ['   ', 'zone', 'zone'],
    ['../../etc/passwd', 'etcpasswd', 'etcpasswd'],
    ['Bureau 2', 'Bureau2', 'Bureau2'],
    // Canonical decomposition only: a ligature or a superscript has none and goes whole,
    // while the Ångström sign decomposes to A and a ring.
    ['\ufb01lm\u00b2', 'lm', 'lm'],
    ['\u212b', 'A', 'A'],
  ])('%j gives %j from a name and %j when typed', (text, fromName, typed) => {
    expect(filenameFromName(text)).toBe(fromName);
    expect(sanitizeFilename(text)).toBe(typed);
  });

  it('are offered by the store too', () => {
    const { state } = setup();
    expect(state().filenameFromName('Salle à manger')).toBe('Salleamanger');
    expect(state().sanitizeFilename('a_b-c.d')).toBe('a_b-cd');
  });
});

describe('isZoneIdUnique', () => {
  it('is true without a zone list', () => {
    expect(setup().state().isZoneIdUnique(1, 2)).toBe(true);
  });

  it.each([
    [1, 2, false],
    [1, 1, true],
    [3, 1, true],
    [2, 2, true],
    [5, 5, true],
  ])('id %d leaving out %d gives %s', async (id, leaveOut, expected) => {
    const { state } = await opened(
      projectWith([
        { id: 1, name: 'A' },
        { id: 2, name: 'B' },
      ]),
    );
    expect(state().isZoneIdUnique(id, leaveOut)).toBe(expected);
  });
});

describe('updateZoneConfig', () => {
  it('does nothing while no project is open', async () => {
    const { fake, state } = setup();
    const before = state();
    await state().updateZoneConfig(1, 'name', 'Salon');
    expect(state()).toBe(before);
    expect(fake.calls).toEqual([]);
  });

  describe('id', () => {
    it("refuses another zone's id and leaves the list as it was", async () => {
      const { state } = await opened(
        projectWith([
          { id: 1, name: 'A' },
          { id: 2, name: 'B' },
        ]),
      );
      const config = state().zonesConfig;
      await state().updateZoneConfig(1, 'id', 2);
      expect(state().error).toBe("L'ID 2 est déjà utilisé par une autre zone");
      expect(state().zonesConfig).toBe(config);
      expect(state().hasUnsavedChanges).toBe(false);
    });

    it('its own id changes only the unsaved flag and clears the error', async () => {
      const { state } = await opened(
        projectWith([
          { id: 1, name: 'A' },
          { id: 2, name: 'B' },
        ]),
      );
      await state().updateZoneConfig(1, 'id', 2);
      await state().updateZoneConfig(1, 'id', 1);
      expect(state().error).toBeNull();
      expect(state().hasUnsavedChanges).toBe(true);
      expect(state().zonesConfig!.zones.map((z) => z.id)).toEqual([1, 2]);
    });

    it('moves the loaded zone to the new id at its place; the file and the tree are left alone', async () => {
      const { fake, state } = await opened(
        projectWith([
          { id: 1, name: 'A' },
          { id: 2, name: 'B' },
        ]),
      );
      state().toggleZone(1);
      const promise = state().updateZoneConfig(1, 'id', 10);
      // no file work: applied at once
      expect(state().zonesConfig!.zones.map((z) => z.id)).toEqual([10, 2]);
      await promise;
      expect(fake.calls).toEqual([]);
      expect([...state().loadedZones.keys()]).toEqual([10, 2]);
      expect(state().loadedZones.get(10)!.config).toEqual(state().zonesConfig!.zones[0]);
      expect(state().getZoneDevices(10)).not.toBeNull();
      expect(state().loadedZones.get(10)!.data!.zone_id).toBe(1);
      expect([...state().expandedZones]).toEqual([1]);

      await state().deleteZone(10);
      expect([...state().loadedZones.keys()]).toEqual([2]);
    });
  });

  describe('name and file name', () => {
    it('a name that keeps its file name changes without file commands, and the issues follow the name', async () => {
      const folder = projectWithLight([{ id: 1, name: 'Sallemanger' }]);
      const { fake, state } = await opened(folder);
      expect(state().allErrors[0]!.path).toBe('Sallemanger > Lights > Plafond');
      await state().updateZoneConfig(1, 'name', 'Salle manger');
      await state().updateZoneConfig(1, 'name', 'Sallé mânger');
      expect(fake.calls).toEqual([]);
      expect(state().zonesConfig!.zones[0]).toEqual({
        id: 1,
        name: 'Sallé mânger',
        filename: 'Sallemanger',
        icon: 'house.fill',
      });
      expect(state().allErrors[0]!.path).toBe('Sallé mânger > Lights > Plafond');
      expect(state().hasUnsavedChanges).toBe(true);
    });

    it('takes the new file name without moving the file, and works out the issues for it; Save moves it', async () => {
      const folder = projectWithLight([
        { id: 1, name: 'Salon' },
        { id: 2, name: 'Cuisine' },
      ]);
      const onDisk = readFile(folder, 'Salon.json');
      const { fake, state } = await opened(folder);
      state().updateZoneData(1, 'room_name', 'pas encore enregistré');
      await state().updateZoneConfig(1, 'name', 'Grand Salon');

      // Only a look for a file already there under the new name.
      expect(fake.calls).toEqual([{ cmd: 'exists', path: `${folder}/GrandSalon.json` }]);
      expect(readFile(folder, 'Salon.json')).toBe(onDisk);
      expect(fileExists(folder, 'GrandSalon.json')).toBe(false);
      const entry = state().zonesConfig!.zones[0]!;
      expect(entry).toEqual({ id: 1, name: 'Grand Salon', filename: 'GrandSalon', icon: 'house.fill' });
      const zone = state().loadedZones.get(1)!;
      expect(zone.config).toEqual(entry);
      expect(zone.data!.room_name).toBe('pas encore enregistré');
      expect(zone.errors.every((i) => i.zoneFilename === 'GrandSalon' && i.id.startsWith('GrandSalon-'))).toBe(true);
      expect(zone.errors[0]!.path).toBe('Grand Salon > Lights > Plafond');
      expect(state().allErrors).toEqual([...zone.errors, ...state().loadedZones.get(2)!.errors]);
      expect(state().error).toBeNull();

      await state().saveProject();
      expect(JSON.parse(readFile(folder, 'GrandSalon.json')).room_name).toBe('pas encore enregistré');
      expect(JSON.parse(readFile(folder, 'zones.config.json')).zones[0].filename).toBe('GrandSalon');
      expect(listFiles(folder)).toEqual(['Cuisine.json', 'GrandSalon.json', 'zones.config.json']);
    });

    it('a zone that did not load moves at Save as its text, byte-order mark dropped', async () => {
      const text = '{"zone_id": 1,';
      const folder = projectFolder({
        'zones.config.json': zonesConfigText([{ id: 1, name: 'Salon' }]),
        'Salon.json': Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from(text)]),
      });
      const { state } = await opened(folder);
      expect(state().loadedZones.get(1)!.loadError).toBe('JSON invalide dans Salon.json');
      await state().updateZoneConfig(1, 'filename', 'salon-2');
      expect(listFiles(folder)).toEqual(['Salon.json', 'zones.config.json']);
      await state().saveProject();
      expect(fs.readFileSync(path.join(folder, 'salon-2.json'))).toEqual(Buffer.from(text));
      expect(listFiles(folder)).toEqual(['salon-2.json', 'zones.config.json']);
    });

    it('a typed file name is sanitised, never taken as typed', async () => {
      const folder = projectWith([{ id: 1, name: 'Salon' }]);
      const { state } = await opened(folder);
      await state().updateZoneConfig(1, 'filename', 'salle de bain.json');
      expect(state().zonesConfig!.zones[0]!.filename).toBe('salledebainjson');
      await state().saveProject();
      expect(listFiles(folder)).toEqual(['salledebainjson.json', 'zones.config.json']);
    });

    it('a zone whose file is missing changes, and Save copies nothing', async () => {
      const folder = projectFolder({ 'zones.config.json': zonesConfigText([{ id: 1, name: 'Absent' }]) });
      const { fake, state } = await opened(folder);
      await state().updateZoneConfig(1, 'name', 'Ailleurs');
      await state().saveProject();
      expect(fake.calls.map((c) => `${c.cmd} ${path.basename(c.path)}`)).toEqual([
        'exists Ailleurs.json',
        'exists Absent.json',
        'write_text_file zones.config.json',
      ]);
      expect(state().zonesConfig!.zones[0]!.filename).toBe('Ailleurs');
      expect(state().loadedZones.get(1)!.config.filename).toBe('Ailleurs');
      expect(listFiles(folder)).toEqual(['zones.config.json']);
    });

    it.each([
      ['another zone has it', { 'zone.json': zoneFileText(2, 'zone') }, [{ id: 2, name: 'zone' }]],
      ['an unlisted file has it', { 'zone.json': '{"gardé": true}' }, []],
    ])('a cleared name keeps its file when %s, and the clash says which', async (_why, files, others) => {
      const folder = projectFolder({
        'zones.config.json': zonesConfigText([{ id: 1, name: 'Salon' }, ...others]),
        'Salon.json': zoneFileText(1, 'Salon'),
        ...files,
      });
      const before = readFile(folder, 'zone.json');
      const { fake, state } = await opened(folder);
      await state().updateZoneConfig(1, 'name', '');
      expect(state().error).toBe('Une zone avec le fichier "zone.json" existe déjà');
      expect(state().zonesConfig!.zones[0]).toMatchObject({ name: '', filename: 'Salon' });
      expect(state().zoneClashes).toEqual(new Map([[1, { filename: 'zone' }]]));
      await state().saveProject();
      expect(readFile(folder, 'zone.json')).toBe(before);
      expect(fake.calls.some((c) => c.cmd === 'write_text_file' && c.path === `${folder}/Salon.json`)).toBe(true);
      expect(listFiles(folder)).toEqual(['Salon.json', 'zone.json', 'zones.config.json']);
    });

    it('a rejected look for the new file name keeps the file name and says why', async () => {
      const folder = projectWith([{ id: 1, name: 'Salon' }]);
      const { fake, state } = await opened(folder);
      fake.inject({ cmd: 'exists', fail: 'dossier inaccessible', times: 1 });
      await state().updateZoneConfig(1, 'filename', 'Sejour');
      expect(state().error).toBe('Erreur lors du renommage du fichier : dossier inaccessible');
      expect(state().zonesConfig!.zones[0]!.filename).toBe('Salon');
      expect(state().hasUnsavedChanges).toBe(false);
    });

    it('a rejected read of an unloaded zone at Save ends it before the list is written', async () => {
      const folder = projectFolder({
        'zones.config.json': zonesConfigText([{ id: 1, name: 'Salon' }]),
        'Salon.json': '{ pas du json',
      });
      const list = readFile(folder, 'zones.config.json');
      const { fake, state } = await opened(folder);
      await state().updateZoneConfig(1, 'name', 'Sejour');
      fake.inject({ cmd: 'read_text_file', fail: 'lecture impossible' });
      await state().saveProject();
      expect(state().error).toBe('Erreur lors de la sauvegarde : lecture impossible');
      expect(readFile(folder, 'zones.config.json')).toBe(list);
      expect(listFiles(folder)).toEqual(['Salon.json', 'zones.config.json']);
    });

    it('a file that two entries list is not moved away from the other one', async () => {
      const folder = projectFolder({
        'zones.config.json': zonesConfigText([
          { id: 1, name: 'Salon' },
          { id: 2, name: 'Copie', filename: 'Salon' },
        ]),
        'Salon.json': zoneFileText(1, 'Salon'),
      });
      const salon = readFile(folder, 'Salon.json');
      const { state } = await opened(folder);
      await state().updateZoneConfig(2, 'filename', 'Copie');
      expect(state().zonesConfig!.zones[1]!.filename).toBe('Copie');
      await state().saveProject();
      // The second zone leaves with a copy of the text its entry named.
      expect(listFiles(folder)).toEqual(['Copie.json', 'Salon.json', 'zones.config.json']);
      expect(readFile(folder, 'Copie.json')).toBe(salon);
      await state().updateZoneConfig(1, 'filename', 'Sejour');
      await state().saveProject();
      // Now Salon.json is no other entry's: it moves with zone 1.
      expect(listFiles(folder)).toEqual(['Copie.json', 'Sejour.json', 'zones.config.json']);
    });
  });

  it('other keys change the entry at once and clear the error', async () => {
    const { fake, state } = await opened(
      projectWith([
        { id: 1, name: 'A' },
        { id: 2, name: 'B' },
      ]),
    );
    await state().updateZoneConfig(1, 'id', 2);
    const promise = state().updateZoneConfig(2, 'icon', 'tv.fill');
    expect(state().zonesConfig!.zones[1]!.icon).toBe('tv.fill');
    expect(state().loadedZones.get(2)!.config.icon).toBe('tv.fill');
    expect(state().error).toBeNull();
    await promise;
    expect(fake.calls).toEqual([]);
  });
});

describe('addZone', () => {
  it.each([
    [[], 1],
    [
      [
        { id: 4, name: 'A' },
        { id: 2, name: 'B' },
      ],
      5,
    ],
  ])('gives the new zone the next id (%j -> %d) and writes its template file', async (zones, id) => {
    const folder = projectWith(zones);
    const { fake, state } = await opened(folder);
    const errors = state().allErrors;
    state().setShowErrorPanel(true);
    await state().addZone('Salle à manger', 'fork.knife');

    expect(fake.calls).toEqual([
      { cmd: 'exists', path: `${folder}/Salleamanger.json` },
      { cmd: 'write_text_file', path: `${folder}/Salleamanger.json` },
    ]);
    expect(readFile(folder, 'Salleamanger.json')).toBe(stringifyJson(newZoneData(id, 'Salle à manger')));
    const entry = state().zonesConfig!.zones.at(-1)!;
    expect(Object.entries(entry)).toEqual([
      ['id', id],
      ['name', 'Salle à manger'],
      ['filename', 'Salleamanger'],
      ['icon', 'fork.knife'],
    ]);
    expect([...state().loadedZones.keys()].at(-1)).toBe(id);
    const added = validateZone('Salle à manger', 'Salleamanger', newZoneData(id, 'Salle à manger'));
    expect(state().loadedZones.get(id)).toEqual({
      config: entry,
      data: newZoneData(id, 'Salle à manger'),
      errors: added,
      isLoaded: true,
    });
    // Its issues show at once: the badge, the counts and the issue panel's rows.
    expect(state().getZoneErrorCount(id)).toEqual({ errors: 1, warnings: 2 });
    expect(state().allErrors).toEqual([...errors, ...added]);
    expect(state().totalErrors).toEqual(countIssues([...errors, ...added]));
    expect(added.map((i) => i.id)).toContain('Salleamanger-ws_url');
    expect(state().hasUnsavedChanges).toBe(true);
    expect(analytics.trackZoneCreated).toHaveBeenCalledWith('Salle à manger');
    // The list on disk changes only at save.
    expect(JSON.parse(readFile(folder, 'zones.config.json')).zones).toHaveLength(zones.length);
  });

  it.each([
    ['an entry has the file name', [{ id: 1, name: 'Salon' }], {}],
    ['an unlisted file has the name', [], { 'Salon.json': '{"à": "garder"}' }],
  ])('is refused when %s, and nothing is written', async (_why, zones, files) => {
    const folder = projectWith(zones);
    for (const [name, content] of Object.entries(files)) fs.writeFileSync(path.join(folder, name), content);
    const before = readFile(folder, 'Salon.json');
    const { fake, state } = await opened(folder);
    const config = state().zonesConfig;
    await state().addZone('Salon', 'sofa.fill');
    expect(state().error).toBe('Une zone avec le fichier "Salon.json" existe déjà');
    expect(state().zonesConfig).toBe(config);
    expect(readFile(folder, 'Salon.json')).toBe(before);
    expect(fake.calls.filter((c) => c.cmd === 'write_text_file')).toEqual([]);
    expect(analytics.trackZoneCreated).not.toHaveBeenCalled();
  });

  it('a rejected write sets the error and changes nothing else', async () => {
    const folder = projectWith([]);
    const { fake, state } = await opened(folder);
    fake.inject({ cmd: 'write_text_file', fail: 'disque plein' });
    const before = state();
    await state().addZone('Bureau', 'desktopcomputer');
    expect(state().error).toBe('Erreur lors de la création de la zone : disque plein');
    expect({ ...state(), error: null }).toEqual({ ...before, error: null });
  });

  it('clears a standing error when it succeeds', async () => {
    const { state } = await opened(projectWith([{ id: 1, name: 'Salon' }]));
    await state().addZone('Salon', 'x');
    await state().addZone('Cuisine', 'x');
    expect(state().error).toBeNull();
  });

  it('does nothing while no project is open', async () => {
    const { fake, state } = setup();
    await state().addZone('Salon', 'x');
    expect(fake.calls).toEqual([]);
  });
});

describe('deleteZone', () => {
  it('removes the file, the entry, the loaded zone and its issues', async () => {
    const folder = projectWithLight([
      { id: 1, name: 'Salon' },
      { id: 2, name: 'Cuisine' },
    ]);
    const { fake, state } = await opened(folder);
    state().toggleZone(1);
    await state().updateZoneConfig(1, 'id', 2);
    await state().deleteZone(1);
    expect(fake.calls).toEqual([
      { cmd: 'exists', path: `${folder}/Salon.json` },
      { cmd: 'remove', path: `${folder}/Salon.json` },
    ]);
    expect(listFiles(folder)).toEqual(['Cuisine.json', 'zones.config.json']);
    expect(state().zonesConfig!.zones.map((z) => z.id)).toEqual([2]);
    expect([...state().loadedZones.keys()]).toEqual([2]);
    expect(state().allErrors.every((i) => i.zoneFilename === 'Cuisine')).toBe(true);
    expect(state().allErrors.length).toBeGreaterThan(0);
    expect(state().hasUnsavedChanges).toBe(true);
    expect(state().error).toBe("L'ID 2 est déjà utilisé par une autre zone");
    expect([...state().expandedZones]).toEqual([]);
    expect(analytics.trackZoneDeleted).toHaveBeenCalledWith('Salon');
  });

  it('a zone that later takes the id of a deleted zone starts folded', async () => {
    const { state } = await opened(
      projectWith([
        { id: 1, name: 'Salon' },
        { id: 2, name: 'Cuisine' },
      ]),
    );
    state().toggleZone(1);
    state().toggleZone(2);
    await state().deleteZone(2);
    expect([...state().expandedZones]).toEqual([1]);
    await state().addZone('Bureau', 'desktopcomputer');
    expect(state().zonesConfig!.zones.map((z) => z.id)).toEqual([1, 2]);
    expect(state().expandedZones.has(2)).toBe(false);
  });

  it('sends no remove for a missing file', async () => {
    const folder = projectFolder({ 'zones.config.json': zonesConfigText([{ id: 1, name: 'Absent' }]) });
    const { fake, state } = await opened(folder);
    await state().deleteZone(1);
    expect(fake.calls.map((c) => c.cmd)).toEqual(['exists']);
    expect(state().zonesConfig!.zones).toEqual([]);
  });

  it('a rejected remove sets the error and keeps the zone', async () => {
    const folder = projectWith([]);
    fs.writeFileSync(path.join(folder, 'zones.config.json'), zonesConfigText([{ id: 1, name: 'Dossier' }]));
    fs.mkdirSync(path.join(folder, 'Dossier.json'));
    fs.writeFileSync(path.join(folder, 'Dossier.json', 'dedans'), '');
    const { state } = await opened(folder);
    const before = state();
    await state().deleteZone(1);
    expect(state().error).toBe(
      `Erreur lors de la suppression : failed to remove path: ${folder}/Dossier.json with error: Directory not empty (os error 39)`,
    );
    expect(state().zonesConfig).toBe(before.zonesConfig);
    expect(state().loadedZones).toBe(before.loadedZones);
    expect(state().hasUnsavedChanges).toBe(false);
    expect(analytics.trackZoneDeleted).not.toHaveBeenCalled();
  });

  it('an unknown id does nothing', async () => {
    const { fake, state } = await opened(projectWith([{ id: 1, name: 'A' }]));
    const before = state();
    await state().deleteZone(9);
    expect(state()).toBe(before);
    expect(fake.calls).toEqual([]);
  });

  it('keeps a file that another entry lists too', async () => {
    const folder = projectFolder({
      'zones.config.json': zonesConfigText([
        { id: 1, name: 'Salon' },
        { id: 2, name: 'Copie', filename: 'Salon' },
      ]),
      'Salon.json': zoneFileText(1, 'Salon'),
    });
    const { fake, state } = await opened(folder);
    await state().deleteZone(2);
    expect(fake.calls).toEqual([]);
    expect(fileExists(folder, 'Salon.json')).toBe(true);
    expect(state().zonesConfig!.zones.map((z) => z.id)).toEqual([1]);
  });
});

describe('two entries that share an id', () => {
  async function sharedId() {
    const folder = projectFolder({
      'zones.config.json': zonesConfigText([
        { id: 1, name: 'Salon' },
        { id: 1, name: 'Cuisine' },
      ]),
      'Salon.json': zoneFileText(1, 'Salon'),
      'Cuisine.json': zoneFileText(1, 'Cuisine'),
    });
    const files = { salon: readFile(folder, 'Salon.json'), cuisine: readFile(folder, 'Cuisine.json') };
    return { folder, files, ...(await opened(folder)) };
  }

  it.each([
    ['an icon', (s: ProjectStore) => s.updateZoneConfig(1, 'icon', 'tv.fill')],
    ['a name', (s: ProjectStore) => s.updateZoneConfig(1, 'name', 'Séjour')],
    ['a file name', (s: ProjectStore) => s.updateZoneConfig(1, 'filename', 'Sejour')],
    ['a delete', (s: ProjectStore) => s.deleteZone(1)],
  ])('refuse %s, and Save leaves each file to its own zone', async (_what, run) => {
    const { folder, files, fake, state } = await sharedId();
    const config = state().zonesConfig;
    await run(state());
    expect(state().error).toBe("L'ID 1 est déjà utilisé par une autre zone");
    expect(state().zonesConfig).toBe(config);
    expect(state().hasUnsavedChanges).toBe(false);
    expect(fake.calls).toEqual([]);
    await state().saveProject();
    expect(readFile(folder, 'Salon.json')).toBe(files.salon);
    expect(readFile(folder, 'Cuisine.json')).toBe(files.cuisine);
  });

  it('a new id goes to the first entry, and then each zone can be deleted alone', async () => {
    const { folder, files, state } = await sharedId();
    await state().updateZoneConfig(1, 'id', 5);
    expect(state().error).toBeNull();
    expect(state().zonesConfig!.zones.map((z) => [z.id, z.name])).toEqual([
      [5, 'Salon'],
      [1, 'Cuisine'],
    ]);
    expect([...state().loadedZones.keys()]).toEqual([5]);
    await state().deleteZone(1);
    expect(listFiles(folder)).toEqual(['Salon.json', 'zones.config.json']);
    expect(state().zonesConfig!.zones.map((z) => z.name)).toEqual(['Salon']);
    await state().saveProject();
    expect(readFile(folder, 'Salon.json')).toBe(files.salon);
  });
});

it('without a save, the next open lists the project as it was on disk', async () => {
  const folder = projectWith([
    { id: 1, name: 'Salon' },
    { id: 2, name: 'Cuisine' },
  ]);
  const first = await opened(folder);
  await first.state().deleteZone(1);
  await first.state().addZone('Bureau', 'desktopcomputer');
  await first.state().updateZoneConfig(2, 'filename', 'Kitchen');

  const { state } = await opened(folder);
  expect(state().zonesConfig!.zones.map((z) => z.filename)).toEqual(['Salon', 'Cuisine']);
  // A deletion removes the file at once; a rename moves it only at Save.
  expect(state().loadedZones.get(1)!.loadError).toBe('Fichier Salon.json introuvable');
  expect(state().loadedZones.get(2)!.isLoaded).toBe(true);
  expect(listFiles(folder)).toEqual(['Bureau.json', 'Cuisine.json', 'zones.config.json']);
});
