import * as fs from 'node:fs';
import * as path from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as analytics from '../analytics';
import { DeviceMutations } from '../model';
import {
  fileExists,
  opened,
  projectFolder,
  projectWith,
  readFile,
  setup,
  zoneFileText,
  zonesConfigText,
} from './test-support';

vi.mock('../analytics', () => import('./analytics-mock'));

const OPEN_TITLE = 'Sélectionner un dossier de projet Orlune';
const CREATE_TITLE = 'Sélectionner un dossier pour le nouveau projet';

beforeEach(() => {
  vi.clearAllMocks();
});

describe('openProject', () => {
  it('opens the editor on the zone list and loads every zone file in list order', async () => {
    const folder = projectWith([
      { id: 4, name: 'Salon' },
      { id: 2, name: 'Cuisine' },
    ]);
    const { fake, state } = setup();
    fake.answerDialog(folder);
    await state().openProject();

    const s = state();
    expect(s.currentView).toBe('editor');
    expect(s.projectPath).toBe(folder);
    expect(s.selectedItem).toEqual({ type: 'zones-config' });
    expect(s.error).toBeNull();
    expect([...s.loadedZones.keys()]).toEqual([4, 2]);
    expect(s.loadedZones.get(4)).toEqual({
      config: { id: 4, name: 'Salon', filename: 'Salon', icon: 'house.fill' },
      data: JSON.parse(zoneFileText(4, 'Salon')),
      errors: [],
      isLoaded: true,
    });
    expect('loadError' in s.loadedZones.get(4)!).toBe(false);
    expect(fake.calls).toEqual([
      { cmd: 'open', path: OPEN_TITLE },
      { cmd: 'exists', path: `${folder}/zones.config.json` },
      { cmd: 'read_text_file', path: `${folder}/zones.config.json` },
      { cmd: 'exists', path: `${folder}/Salon.json` },
      { cmd: 'read_text_file', path: `${folder}/Salon.json` },
      { cmd: 'exists', path: `${folder}/Cuisine.json` },
      { cmd: 'read_text_file', path: `${folder}/Cuisine.json` },
    ]);
    expect(fake.maxConcurrent).toBe(1);
    expect(analytics.trackProjectOpened).toHaveBeenCalledTimes(1);
  });

  it('shows the editor before the zone files have loaded, and reports the event after', async () => {
    const folder = projectWith([{ id: 1, name: 'Salon' }]);
    const { fake, state } = setup();
    fake.answerDialog(folder);
    const gate = fake.hold({ cmd: 'exists', path: `${folder}/Salon.json` });
    const open = state().openProject();
    await gate.reached;
    expect(state().currentView).toBe('editor');
    expect(state().loadedZones.size).toBe(0);
    expect(analytics.trackProjectOpened).not.toHaveBeenCalled();
    gate.release();
    await open;
    expect(state().loadedZones.size).toBe(1);
    expect(analytics.trackProjectOpened).toHaveBeenCalledTimes(1);
  });

  it('a cancelled dialog changes nothing, not even a standing error', async () => {
    const { fake, state } = setup();
    fake.answerDialog(projectFolder());
    await state().openProject();
    const before = state();
    expect(before.error).toBe('Ce dossier ne contient pas de fichier zones.config.json');
    fake.answerDialog(null);
    await state().openProject();
    expect(state()).toBe(before);
    expect(fake.calls.at(-1)).toEqual({ cmd: 'open', path: OPEN_TITLE });
  });

  it('opens an empty zone list to an empty tree', async () => {
    const { state } = await opened(projectFolder({ 'zones.config.json': '{"zones": []}' }));
    expect(state().currentView).toBe('editor');
    expect(state().loadedZones.size).toBe(0);
    expect(analytics.trackProjectOpened).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['not JSON', '{"zones": ['],
    ['null', 'null'],
    ['a list', '[]'],
    ['a number', '5'],
    ['an object without zones', '{"zone": []}'],
    ['zones not a list', '{"zones": {}}'],
    ['a number among the zones', '{"zones": [{"id": 1}, 2]}'],
    ['null among the zones', '{"zones": [null]}'],
    ['a list among the zones', '{"zones": [[]]}'],
    ['a member nested 100,000 levels deep', `{"zones": [], "x": ${'['.repeat(100_000)}${']'.repeat(100_000)}}`],
  ])('refuses a zones.config.json that holds %s', async (_what, text) => {
    const { fake, state } = setup();
    fake.answerDialog(projectFolder({ 'zones.config.json': text }));
    await state().openProject();
    expect(state().error).toBe('Le fichier zones.config.json contient du JSON invalide');
    expect(state().currentView).toBe('welcome');
    expect(state().zonesConfig).toBeNull();
    expect(state().projectPath).toBeNull();
    expect(analytics.trackProjectOpened).not.toHaveBeenCalled();
  });

  it.each([
    ['the dialog', (folder: string) => ({ dialog: { reject: 'dialog broke' }, folder, text: 'dialog broke' })],
    [
      'reading zones.config.json',
      (folder: string) => ({
        dialog: folder,
        folder,
        text: `failed to read file as text at path: ${folder}/zones.config.json with error: Is a directory (os error 21)`,
      }),
    ],
  ])('a rejected command in %s sets the open error', async (_where, make) => {
    const folder = projectFolder();
    fs.mkdirSync(path.join(folder, 'zones.config.json'));
    const { dialog, text } = make(folder);
    const { fake, state } = setup();
    fake.answerDialog(dialog);
    await state().openProject();
    expect(state().error).toBe("Erreur lors de l'ouverture : " + text);
    expect(state().currentView).toBe('welcome');
  });

  it('a rejected exists sets the open error', async () => {
    const { fake, state } = setup();
    fake.answerDialog(projectFolder()).inject({ cmd: 'exists', fail: 'forbidden path: x' });
    await state().openProject();
    expect(state().error).toBe("Erreur lors de l'ouverture : forbidden path: x");
  });

  it('a second click while the first open runs opens once', async () => {
    const folder = projectWith([{ id: 1, name: 'Salon' }]);
    const { fake, state } = setup();
    fake.answerDialog(folder, folder);
    await Promise.all([state().openProject(), state().openProject()]);
    expect(fake.calls.filter((c) => c.cmd === 'open')).toHaveLength(1);
    expect(analytics.trackProjectOpened).toHaveBeenCalledTimes(1);
  });
});

describe('loading the zone files', () => {
  const cases: [string, string, Record<string, string | Buffer>, (folder: string) => string][] = [
    ['a missing file', 'Absent', {}, () => 'Fichier Absent.json introuvable'],
    ['a file that is not JSON', 'Casse', { 'Casse.json': '{"zone_id": 1,' }, () => 'JSON invalide dans Casse.json'],
    ['a file holding null', 'Vide', { 'Vide.json': 'null' }, () => 'JSON invalide dans Vide.json'],
    [
      'lights that are an object',
      'Objet',
      { 'Objet.json': '{"zone_id": 1, "room_name": "x", "ws_url": "ws://a", "devices": {"lights": {}}}' },
      () => 'JSON invalide dans Objet.json',
    ],
    [
      'a parent step in the file name',
      '../dehors',
      {},
      (folder) =>
        `Erreur de lecture: invalid args \`path\` for command \`exists\`: invalid value: string "${folder}/../dehors.json", ` +
        'expected Unsafe PathBuf: cannot traverse directory, rewrite the path without the use of `../`',
    ],
    [
      'a sub-folder in the file name',
      'sous/zone',
      {},
      (folder) => `Erreur de lecture: forbidden path: ${folder}/sous/zone.json`,
    ],
    [
      'a file that cannot be read',
      'Dossier',
      { 'Dossier.json/x': '' },
      (folder) =>
        `Erreur de lecture: failed to read file as text at path: ${folder}/Dossier.json with error: Is a directory (os error 21)`,
    ],
  ];

  it.each(cases)(
    '%s gives the zone a load error and the others still load',
    async (_what, filename, files, message) => {
      const folder = projectFolder({
        'zones.config.json': zonesConfigText([
          { id: 1, name: 'Mauvaise', filename },
          { id: 2, name: 'Salon' },
        ]),
        'Salon.json': zoneFileText(2, 'Salon', ''),
      });
      for (const [name, content] of Object.entries(files)) {
        fs.mkdirSync(path.dirname(path.join(folder, name)), { recursive: true });
        fs.writeFileSync(path.join(folder, name), content);
      }
      const { state } = await opened(folder);
      const zone = state().loadedZones.get(1)!;
      expect(zone).toEqual({
        config: { id: 1, name: 'Mauvaise', filename, icon: 'house.fill' },
        data: null,
        errors: [],
        isLoaded: false,
        loadError: message(folder),
      });
      expect(state().loadedZones.get(2)!.isLoaded).toBe(true);
      expect(state().allErrors.map((i) => i.message)).toEqual(['URL WebSocket manquante']);
      expect(state().error).toBeNull();
      expect(fs.existsSync(path.join(folder, '..', 'dehors.json'))).toBe(false);
    },
  );

  it('a rejected read becomes the load error', async () => {
    const { fake, state } = setup();
    fake.answerDialog(projectWith([{ id: 1, name: 'Salon' }]));
    fake.inject({ cmd: 'read_text_file', path: /Salon\.json$/, fail: 'disque absent' });
    await state().openProject();
    expect(state().loadedZones.get(1)!.loadError).toBe('Erreur de lecture: disque absent');
  });

  it('an entry whose file name has no text form gets a load error; the others load and save', async () => {
    const noText = '{"toString": 1, "valueOf": null}';
    const folder = projectFolder({
      'zones.config.json':
        `{"zones": [{"id": 1, "name": "Bizarre", "filename": ${noText}, "icon": "house.fill"},` +
        ' {"id": 2, "name": "Salon", "filename": "Salon", "icon": "house.fill"}]}',
      'Salon.json': zoneFileText(2, 'Salon'),
    });
    const { state } = await opened(folder);
    expect(state().loadedZones.get(1)!.loadError).toBe('Fichier [object Object].json introuvable');
    expect(state().loadedZones.get(2)!.isLoaded).toBe(true);

    state().updateZoneData(2, 'room_name', 'Séjour');
    await state().saveProject();
    expect(state().error).toBeNull();
    expect(JSON.parse(readFile(folder, 'Salon.json')).room_name).toBe('Séjour');
    expect(fileExists(folder, '[object Object].json')).toBe(false);
  });

  it('reads a zone file that starts with a byte-order mark like one without it', async () => {
    const text = zoneFileText(1, 'Salon');
    const folder = projectFolder({
      'zones.config.json': zonesConfigText([{ id: 1, name: 'Salon' }]),
      'Salon.json': Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from(text)]),
    });
    const { state } = await opened(folder);
    expect(state().loadedZones.get(1)!.data).toEqual(JSON.parse(text));
  });

  it('gives later entries that share a file name a load error, reads and writes the file once', async () => {
    const folder = projectFolder({
      'zones.config.json': zonesConfigText([
        { id: 1, name: 'Salon' },
        { id: 2, name: 'Salon bis', filename: 'Salon' },
        { id: 3, name: 'salon', filename: 'salon' },
      ]),
      'Salon.json': zoneFileText(1, 'Salon'),
      'salon.json': zoneFileText(3, 'salon'),
    });
    const { fake, state } = setup();
    fake.answerDialog(folder);
    await state().openProject();
    expect(state().loadedZones.get(2)).toEqual({
      config: { id: 2, name: 'Salon bis', filename: 'Salon', icon: 'house.fill' },
      data: null,
      errors: [],
      isLoaded: false,
      loadError: 'Fichier Salon.json déjà utilisé par une autre zone',
    });
    // Letter case counts: salon.json is another file.
    expect(state().loadedZones.get(3)!.isLoaded).toBe(true);
    expect(fake.calls.filter((c) => c.path === `${folder}/Salon.json`)).toHaveLength(2);

    fake.clearCalls();
    state().updateZoneData(1, 'room_name', 'Salon modifié');
    await state().saveProject();
    expect(fake.calls.filter((c) => c.path === `${folder}/Salon.json`)).toHaveLength(1);
    expect(JSON.parse(readFile(folder, 'Salon.json')).room_name).toBe('Salon modifié');
  });
  it('keeps the first of two entries that share an id; the other file is never read nor written', async () => {
    const folder = projectFolder({
      'zones.config.json': zonesConfigText([
        { id: 1, name: 'Salon' },
        { id: 1, name: 'Cuisine' },
        { id: 2, name: 'Bureau' },
      ]),
      'Salon.json': zoneFileText(1, 'Salon'),
      'Cuisine.json': zoneFileText(1, 'Cuisine'),
      'Bureau.json': zoneFileText(2, 'Bureau'),
    });
    const cuisine = readFile(folder, 'Cuisine.json');
    const { fake, state } = setup();
    fake.answerDialog(folder);
    await state().openProject();
    expect([...state().loadedZones.keys()]).toEqual([1, 2]);
    expect(state().loadedZones.get(1)!.config).toBe(state().zonesConfig!.zones[0]);
    expect(state().loadedZones.get(1)!.data!.room_name).toBe('Salon');
    expect(fake.calls.some((c) => c.path.endsWith('/Cuisine.json'))).toBe(false);

    state().updateZoneData(1, 'room_name', 'Salon modifié');
    await state().saveProject();
    expect(JSON.parse(readFile(folder, 'Salon.json')).room_name).toBe('Salon modifié');
    expect(readFile(folder, 'Cuisine.json')).toBe(cuisine);
    expect(JSON.parse(readFile(folder, 'zones.config.json')).zones).toHaveLength(3);
  });
});

describe('createProject', () => {
  it('writes an empty zone list and opens the editor', async () => {
    const folder = projectFolder();
    const { fake, state } = setup();
    fake.answerDialog(folder);
    await state().createProject();
    expect(readFile(folder, 'zones.config.json')).toBe('{\n  "zones": []\n}');
    const s = state();
    expect(s.currentView).toBe('editor');
    expect(s.projectPath).toBe(folder);
    expect(s.zonesConfig).toEqual({ zones: [] });
    expect(s.selectedItem).toEqual({ type: 'zones-config' });
    expect(s.loadedZones.size).toBe(0);
    expect(fake.calls.map((c) => c.cmd)).toEqual(['open', 'exists', 'write_text_file']);
    expect(fake.calls[0]!.path).toBe(CREATE_TITLE);
    expect(analytics.trackProjectCreated).toHaveBeenCalledTimes(1);
  });

  it('refuses a folder that already holds a project and leaves its file alone', async () => {
    const folder = projectFolder({ 'zones.config.json': '{"zones": [1]}' });
    const { fake, state } = setup();
    fake.answerDialog(folder);
    await state().createProject();
    expect(state().error).toBe('Ce dossier contient déjà un projet Orlune (zones.config.json existe)');
    expect(state().currentView).toBe('welcome');
    expect(readFile(folder, 'zones.config.json')).toBe('{"zones": [1]}');
  });

  it.each([
    ['the dialog', { reject: 'no dialog' } as const, undefined, 'no dialog'],
    ['the write', 'FOLDER', { cmd: 'write_text_file' as const, fail: 'disque plein' }, 'disque plein'],
  ])('a rejection in %s sets the create error and stays on welcome', async (_w, dialog, injection, text) => {
    const folder = projectFolder();
    const { fake, state } = setup();
    fake.answerDialog(dialog === 'FOLDER' ? folder : dialog);
    if (injection) fake.inject(injection);
    await state().createProject();
    expect(state().error).toBe('Erreur lors de la création : ' + text);
    expect(state().currentView).toBe('welcome');
    expect(analytics.trackProjectCreated).not.toHaveBeenCalled();
  });

  it('a cancelled dialog changes nothing', async () => {
    const { fake, state } = setup();
    const before = state();
    fake.answerDialog(null);
    await state().createProject();
    expect(state()).toBe(before);
  });

  it('a double click creates once', async () => {
    const folder = projectFolder();
    const { fake, state } = setup();
    fake.answerDialog(folder, folder);
    await Promise.all([state().createProject(), state().createProject()]);
    expect(fake.calls.filter((c) => c.cmd === 'open')).toHaveLength(1);
    expect(state().error).toBeNull();
    expect(analytics.trackProjectCreated).toHaveBeenCalledTimes(1);
  });
});

// Written in the files' own form, so that a save without edits must give back the same bytes.
const CONFIG_WITH_EXTRAS = `{
  "version": 3,
  "zones": [
    {
      "id": 1,
      "name": "Salon",
      "filename": "Salon",
      "icon": "sofa.fill",
      "color": "#ff0000",
      "10": "nom en chiffres"
    }
  ],
  "meta": {
    "author": "Élise"
  }
}`;

const ZONE_WITH_EXTRAS = `{
  "zone_id": 1,
  "room_name": "Salon",
  "notes": "à garder",
  "ws_url": "ws://10.0.0.2:8080",
  "devices": {
    "lights": [
      {
        "name": "Plafond",
        "is_rgb": false,
        "commands": {
          "digital": {
            "power_on": 10,
            "power_off": 11,
            "toggle": 12
          },
          "ushort": {
            "intensity": 0
          }
        },
        "dimmable": true
      }
    ],
    "scenes": [],
    "global": {
      "commands": {
        "digital": {
          "power_on": 1,
          "power_off": 2
        }
      }
    }
  },
  "2": null
}`;

describe('saveProject', () => {
  it('writes back members it does not know, byte for byte, at their places', async () => {
    const folder = projectFolder({ 'zones.config.json': CONFIG_WITH_EXTRAS, 'Salon.json': ZONE_WITH_EXTRAS });
    const { fake, state } = await opened(folder);
    await state().saveProject();
    expect(fake.calls.map((c) => c.path)).toEqual([`${folder}/zones.config.json`, `${folder}/Salon.json`]);
    expect(readFile(folder, 'zones.config.json')).toBe(CONFIG_WITH_EXTRAS);
    expect(readFile(folder, 'Salon.json')).toBe(ZONE_WITH_EXTRAS);

    state().updateZoneData(1, 'ws_url', 'wss://salon.local');
    await state().updateZoneConfig(1, 'icon', 'tv.fill');
    await state().saveProject();
    expect(readFile(folder, 'Salon.json')).toBe(ZONE_WITH_EXTRAS.replace('ws://10.0.0.2:8080', 'wss://salon.local'));
    expect(readFile(folder, 'zones.config.json')).toBe(CONFIG_WITH_EXTRAS.replace('sofa.fill', 'tv.fill'));
  });

  it('clears the unsaved flag, shows the toast and reports the zone count', async () => {
    const { state } = await opened(
      projectWith([
        { id: 1, name: 'Salon' },
        { id: 2, name: 'Cuisine' },
      ]),
    );
    state().updateZoneData(1, 'room_name', 'Grand salon');
    expect(state().hasUnsavedChanges).toBe(true);
    await state().saveProject();
    expect(state().hasUnsavedChanges).toBe(false);
    expect(state().toast).toBe('✅ Sauvegardé !');
    expect(analytics.trackProjectSaved).toHaveBeenCalledWith(2);
  });

  it('writes no file for a zone that failed to load', async () => {
    const folder = projectFolder({
      'zones.config.json': zonesConfigText([
        { id: 1, name: 'Absent' },
        { id: 2, name: 'Casse' },
      ]),
      'Casse.json': '{ pas du json',
    });
    const { fake, state } = await opened(folder);
    await state().saveProject();
    expect(fake.calls.map((c) => c.path)).toEqual([`${folder}/zones.config.json`]);
    expect(fileExists(folder, 'Absent.json')).toBe(false);
    expect(readFile(folder, 'Casse.json')).toBe('{ pas du json');
  });

  it('stops at the first failing write: earlier files stay written, later ones untouched', async () => {
    const folder = projectWith([
      { id: 1, name: 'A' },
      { id: 2, name: 'B' },
      { id: 3, name: 'C' },
    ]);
    const { state } = await opened(folder);
    for (const id of [1, 2, 3]) state().updateZoneData(id, 'room_name', `pièce ${id}`);
    await state().updateZoneConfig(1, 'icon', 'bed.double.fill');
    const before = readFile(folder, 'C.json');
    fs.rmSync(path.join(folder, 'B.json'));
    fs.mkdirSync(path.join(folder, 'B.json'));

    await state().saveProject();
    expect(state().error).toBe(
      `Erreur lors de la sauvegarde : failed to open file at path: ${folder}/B.json with error: Is a directory (os error 21)`,
    );
    expect(readFile(folder, 'zones.config.json')).toContain('bed.double.fill');
    expect(JSON.parse(readFile(folder, 'A.json')).room_name).toBe('pièce 1');
    expect(readFile(folder, 'C.json')).toBe(before);
    expect(state().hasUnsavedChanges).toBe(true);
    expect(state().toast).toBeNull();
    expect(analytics.trackProjectSaved).not.toHaveBeenCalled();
  });

  describe('a zone whose step fails', () => {
    const DEEP = 100_000;
    const deepZoneText =
      '{"zone_id":2,"room_name":"B","ws_url":"ws://x","devices":{},"extra":' +
      '['.repeat(DEEP) +
      ']'.repeat(DEEP) +
      '}';

    it('a zone file too deep to write back gets its load error, and Save writes the others', async () => {
      const folder = projectFolder({
        'zones.config.json': zonesConfigText([
          { id: 1, name: 'A' },
          { id: 2, name: 'B' },
          { id: 3, name: 'C' },
        ]),
        'A.json': zoneFileText(1, 'A'),
        'B.json': deepZoneText,
        'C.json': zoneFileText(3, 'C'),
      });
      const { fake, state } = await opened(folder);
      expect(state().loadedZones.get(2)).toMatchObject({
        data: null,
        isLoaded: false,
        loadError: 'JSON invalide dans B.json',
      });
      for (const id of [1, 3]) state().updateZoneData(id, 'room_name', `pièce ${id}`);
      await state().saveProject();
      expect(fake.calls.map((c) => c.path)).toEqual([
        `${folder}/zones.config.json`,
        `${folder}/A.json`,
        `${folder}/C.json`,
      ]);
      expect(JSON.parse(readFile(folder, 'A.json')).room_name).toBe('pièce 1');
      expect(JSON.parse(readFile(folder, 'C.json')).room_name).toBe('pièce 3');
      expect(readFile(folder, 'B.json')).toBe(deepZoneText);
      expect(state().error).toBeNull();
      expect(state().hasUnsavedChanges).toBe(false);
      expect(state().toast).toBe('✅ Sauvegardé !');
      expect(analytics.trackProjectSaved).toHaveBeenCalledWith(3);
    });

    let deepValue: unknown = [];
    for (let i = 0; i < 1_000; i++) deepValue = [deepValue];

    it.each([
      ['data nested deeper than the writer goes', 2, deepValue, 'B.json : JSON imbriqué sur plus de 1000 niveaux'],
      ['a value the writer cannot write', 2, 10n, 'B.json : Do not know how to serialize a BigInt'],
      ['the zone list', 0, 10n, 'zones.config.json : Do not know how to serialize a BigInt'],
    ])('%s ends the save with an error naming the file', async (_what, zoneId, value, message) => {
      const folder = projectWith([
        { id: 1, name: 'A' },
        { id: 2, name: 'B' },
        { id: 3, name: 'C' },
      ]);
      const { fake, state } = await opened(folder);
      const before = {
        config: readFile(folder, 'zones.config.json'),
        B: readFile(folder, 'B.json'),
        C: readFile(folder, 'C.json'),
      };
      if (zoneId === 0) await state().updateZoneConfig(1, 'icon', value);
      else state().updateZoneData(zoneId, 'extra', value);
      await state().saveProject();
      expect(state().error).toBe(`Erreur lors de la sauvegarde : ${message}`);
      const written = fake.calls.filter((c) => c.cmd === 'write_text_file').map((c) => path.basename(c.path));
      expect(written).toEqual(zoneId === 0 ? [] : ['zones.config.json', 'A.json']);
      if (zoneId === 0) expect(readFile(folder, 'zones.config.json')).toBe(before.config);
      expect(readFile(folder, 'B.json')).toBe(before.B);
      expect(readFile(folder, 'C.json')).toBe(before.C);
      expect(state().hasUnsavedChanges).toBe(true);
      expect(state().toast).toBeNull();
      expect(analytics.trackProjectSaved).not.toHaveBeenCalled();
    });
  });

  describe('the error of a failed save', () => {
    const failedSave = async () => {
      const folder = projectWith([
        { id: 1, name: 'Salon' },
        { id: 2, name: 'Cuisine' },
      ]);
      const env = await opened(folder);
      env.state().updateZoneData(1, 'room_name', 'Grand salon');
      env.fake.inject({ cmd: 'write_text_file', path: /Cuisine\.json$/, fail: 'disque plein', times: 1 });
      await env.state().saveProject();
      expect(env.state().error).toBe('Erreur lors de la sauvegarde : disque plein');
      return { ...env, folder };
    };

    it('stays through edits until a save goes through', async () => {
      const { state } = await failedSave();
      await state().updateZoneConfig(1, 'icon', 'sofa.fill');
      await state().updateZoneConfig(2, 'name', 'Cuisine ouverte');
      await state().addZone('Bureau', 'desktopcomputer');
      state().updateZoneData(2, 'ws_url', 'ws://10.0.0.9');
      expect(state().error).toBe('Erreur lors de la sauvegarde : disque plein');
      await state().saveProject();
      expect(state().error).toBeNull();
      expect(state().hasUnsavedChanges).toBe(false);
    });

    it('gives way to a later refusal, which a successful save leaves standing', async () => {
      const { state } = await failedSave();
      await state().updateZoneConfig(1, 'id', 2);
      expect(state().error).toBe("L'ID 2 est déjà utilisé par une autre zone");
      await state().saveProject();
      expect(state().error).toBe("L'ID 2 est déjà utilisé par une autre zone");
    });

    it('is taken away by dismissError, and a later failure shows again', async () => {
      const { fake, state } = await failedSave();
      state().dismissError();
      expect(state().error).toBeNull();
      expect(state().hasUnsavedChanges).toBe(true);
      fake.inject({ cmd: 'write_text_file', path: /Cuisine\.json$/, fail: 'disque plein', times: 1 });
      await state().saveProject();
      expect(state().error).toBe('Erreur lors de la sauvegarde : disque plein');
    });
  });

  it('leaves a standing error in place when it succeeds', async () => {
    const { state } = await opened(
      projectWith([
        { id: 1, name: 'Salon' },
        { id: 2, name: 'Cuisine' },
      ]),
    );
    await state().updateZoneConfig(1, 'id', 2);
    await state().saveProject();
    expect(state().error).toBe("L'ID 2 est déjà utilisé par une autre zone");
  });

  it('does nothing while no project is open', async () => {
    const { fake, state } = setup();
    await state().saveProject();
    expect(fake.calls).toEqual([]);
  });

  describe('toast timer', () => {
    afterEach(() => {
      vi.useRealTimers();
    });

    it('clears the toast 3000 ms after the save, and an earlier timer clears a later toast', async () => {
      const { state } = await opened(projectWith([{ id: 1, name: 'Salon' }]));
      vi.useFakeTimers({ toFake: ['setTimeout'] });
      await state().saveProject();
      vi.advanceTimersByTime(2000);
      await state().saveProject();
      expect(state().toast).toBe('✅ Sauvegardé !');
      vi.advanceTimersByTime(999);
      expect(state().toast).toBe('✅ Sauvegardé !');
      vi.advanceTimersByTime(1);
      expect(state().toast).toBeNull();
    });
  });
});

describe('edits of a zone file', () => {
  it('updateZoneData sets the member in place, validates again and marks the project unsaved', async () => {
    const { state } = await opened(
      projectWith([
        { id: 1, name: 'Salon' },
        { id: 2, name: 'Cuisine' },
      ]),
    );
    const before = state();
    state().updateZoneData(2, 'ws_url', '');
    state().updateZoneData(2, 'floor', 1);
    const s = state();
    expect(Object.keys(s.loadedZones.get(2)!.data!)).toEqual(['zone_id', 'room_name', 'ws_url', 'devices', 'floor']);
    expect(s.allErrors.map((i) => [i.id, i.message])).toEqual([['Cuisine-ws_url', 'URL WebSocket manquante']]);
    expect(s.getZoneErrorCount(2)).toEqual({ errors: 1, warnings: 0 });
    expect(s.totalErrors).toEqual({ errors: 1, warnings: 0 });
    expect(s.hasUnsavedChanges).toBe(true);
    expect(s.loadedZones).not.toBe(before.loadedZones);
    expect(before.loadedZones.get(2)!.data!.ws_url).toBe('ws://10.0.0.2:8080');
  });

  it('updateZoneData of a zone without data only marks the project unsaved', async () => {
    const { state } = await opened(
      projectFolder({ 'zones.config.json': zonesConfigText([{ id: 1, name: 'Absent' }]) }),
    );
    const zones = state().loadedZones;
    state().updateZoneData(1, 'room_name', 'x');
    state().updateZoneData(99, 'room_name', 'x');
    expect(state().loadedZones).toBe(zones);
    expect(state().hasUnsavedChanges).toBe(true);
  });

  it('answers the lookups for zones that are absent or have no devices', async () => {
    const folder = projectFolder({
      'zones.config.json': zonesConfigText([{ id: 1, name: 'Nu' }]),
      'Nu.json': '{"zone_id": 1, "room_name": "Nu", "ws_url": "ws://x"}',
    });
    const { state } = await opened(folder);
    expect(state().getZoneErrorCount(42)).toEqual({ errors: 0, warnings: 0 });
    expect(state().getZoneDevices(1)).toBeNull();
    expect(state().getZoneDevices(42)).toBeNull();
  });

  it('the device mutations work through the setters, one notification for map and issues', async () => {
    const { store, state } = await opened(projectWith([{ id: 1, name: 'Salon' }]));
    const seen: string[] = [];
    store.subscribe((next, previous) => {
      const changed = (['loadedZones', 'allErrors', 'hasUnsavedChanges'] as const).filter(
        (k) => next[k] !== previous[k],
      );
      seen.push(changed.join('+'));
    });
    const s = state();
    DeviceMutations(
      () => store.getState().loadedZones,
      s.setLoadedZones,
      s.setAllErrors,
      s.setHasUnsavedChanges,
    ).addLight(1);
    expect(seen).toEqual(['loadedZones+allErrors', 'hasUnsavedChanges']);
    expect(state().getZoneDevices(1)!.lights).toHaveLength(1);
    expect(state().totalErrors).toEqual({ errors: 2, warnings: 1 });
    expect(analytics.trackDeviceAdded).toHaveBeenCalledWith('light');
  });
});

describe('tree, selection and subscription', () => {
  it('toggleZone adds and removes the id in a new set', async () => {
    const { state } = setup();
    const initial = state().expandedZones;
    state().toggleZone(3);
    const unfolded = state().expandedZones;
    expect([...unfolded]).toEqual([3]);
    expect(initial.size).toBe(0);
    state().toggleZone(3);
    expect(state().expandedZones.size).toBe(0);
    expect(state().expandedZones).not.toBe(unfolded);
  });

  it('notifies with (next, previous), never for an equal state, and stops after unsubscribe', () => {
    const { store, state } = setup();
    const calls: [unknown, unknown][] = [];
    const stop = store.subscribe((next, previous) => calls.push([next, previous]));
    const first = state();
    const item = { type: 'zone', zoneId: 1 } as const;
    state().goToWelcome();
    state().selectItem(item);
    state().selectItem(item);
    state().setHasUnsavedChanges(false);
    state().setShowErrorPanel(false);
    expect(calls).toEqual([[state(), first]]);
    expect(state().selectedItem).toBe(item);
    stop();
    state().setShowErrorPanel(true);
    expect(calls).toHaveLength(1);
    expect(state().showErrorPanel).toBe(true);
  });

  it('getState gives one frozen object until something changes', () => {
    const { state } = setup();
    expect(state()).toBe(state());
    expect(Object.isFrozen(state())).toBe(true);
  });
});

describe('goToWelcome', () => {
  it('brings every field but the toast back, and the next open starts from an empty map', async () => {
    const first = projectWith([{ id: 1, name: 'Salon' }]);
    const { fake, state } = await opened(first);
    await state().saveProject();
    state().toggleZone(1);
    state().selectItem({ type: 'lights', zoneId: 1 });
    state().setShowErrorPanel(true);
    state().updateZoneData(1, 'ws_url', '');
    state().goToWelcome();
    const s = state();
    expect({ ...s }).toMatchObject({
      currentView: 'welcome',
      projectPath: null,
      zonesConfig: null,
      allErrors: [],
      selectedItem: null,
      error: null,
      toast: '✅ Sauvegardé !',
      showErrorPanel: false,
      hasUnsavedChanges: false,
    });
    expect(s.loadedZones.size).toBe(0);
    expect(s.expandedZones.size).toBe(0);

    fake.answerDialog(projectWith([{ id: 7, name: 'Bureau' }]));
    await state().openProject();
    expect([...state().loadedZones.keys()]).toEqual([7]);
  });
});
