// Opening a project, creating one, loading its zone files, and leaving it. Each open or create
// starts a new session, and so does leaving: whatever a step of the former session still
// finishes is dropped instead of landing in the next project.
import { trackProjectCreated, trackProjectOpened } from '../analytics';
import {
  collectIssues,
  parseJson,
  stringifyJson,
  validateZone,
  type LoadedZone,
  type ZoneData,
  type ZoneEntry,
  type ZonesConfig,
} from '../model';
import { failureText } from '../native';
import { initialState, type StoreContext } from './context';
import { configPath, revalidate, textOf, zonePath } from './shared';
import type { ProjectActions, ProjectState, SelectedItem } from './types';
import { RESERVED_FILENAME } from './zoneFiles';

const TITLE_OPEN = 'Sélectionner un dossier de projet Orlune';
const TITLE_CREATE = 'Sélectionner un dossier pour le nouveau projet';

const MSG = {
  noConfig: 'Ce dossier ne contient pas de fichier zones.config.json',
  invalidConfig: 'Le fichier zones.config.json contient du JSON invalide',
  openFailed: "Erreur lors de l'ouverture : ",
  projectExists: 'Ce dossier contient déjà un projet Orlune (zones.config.json existe)',
  createFailed: 'Erreur lors de la création : ',
  readFailed: 'Erreur de lecture: ',
  fileMissing: (filename: string) => `Fichier ${filename}.json introuvable`,
  invalidZone: (filename: string) => `JSON invalide dans ${filename}.json`,
  duplicateFile: (filename: string) => `Fichier ${filename}.json déjà utilisé par une autre zone`,
  reservedFile: `Fichier ${RESERVED_FILENAME}.json réservé à la liste des zones`,
};

const ZONES_LIST: SelectedItem = Object.freeze({ type: 'zones-config' });

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

function readZonesConfig(text: string): ZonesConfig | null {
  let value: unknown;
  try {
    value = parseJson(text);
  } catch {
    return null;
  }
  if (!isObject(value) || !Array.isArray(value.zones) || !value.zones.every(isObject)) return null;
  return value as unknown as ZonesConfig;
}

function notLoaded(config: ZoneEntry, loadError: string): LoadedZone {
  return { config, data: null, errors: [], isLoaded: false, loadError };
}

/** The clashes of a project just entered or left: none (the same empty map when it is one already). */
const noClashes = (state: ProjectState): ProjectState['zoneClashes'] =>
  state.zoneClashes.size === 0 ? state.zoneClashes : new Map();

export type ProjectOperations = Pick<ProjectActions, 'openProject' | 'createProject' | 'loadZones' | 'goToWelcome'>;

export function projectOperations(context: StoreContext): ProjectOperations {
  const { native, zoneKeys, setState } = context;
  const { keyOf } = zoneKeys;

  async function loadOne(folder: string, entry: ZoneEntry, seen: Set<string>): Promise<LoadedZone> {
    const filename = textOf(entry.filename);
    // Saving such a zone would write over the list itself.
    if (filename === RESERVED_FILENAME) return notLoaded(entry, MSG.reservedFile);
    // Two entries naming one file would both be written into it at save; only the first owns it.
    if (seen.has(filename)) return notLoaded(entry, MSG.duplicateFile(filename));
    seen.add(filename);
    const path = zonePath(folder, entry.filename);
    let text: string;
    try {
      if (!(await native.exists(path))) return notLoaded(entry, MSG.fileMissing(filename));
      text = await native.readTextFile(path);
    } catch (e) {
      return notLoaded(entry, MSG.readFailed + failureText(e));
    }
    try {
      const data = parseJson(text);
      const errors = validateZone(entry.name, entry.filename, data);
      return { config: entry, data: data as ZoneData, errors, isLoaded: true };
    } catch {
      return notLoaded(entry, MSG.invalidZone(filename));
    }
  }

  /** Loads every listed zone file, one after the other; false when the session ended meanwhile. */
  async function loadInto(folder: string, config: ZonesConfig, own: number): Promise<boolean> {
    const loaded = new Map<number, LoadedZone>();
    const seen = new Set<string>();
    const ids = new Set<unknown>();
    // Each listed file sits under the name its entry gives, until a save moves it.
    for (const entry of config.zones) context.files.onDisk.set(keyOf(entry), textOf(entry.filename));
    for (const entry of config.zones) {
      // The map holds one zone per id and every operation finds the first entry of an id, so
      // a later entry with the same id stays unloaded: its file is never read nor written, and
      // no edit of the first entry can send the other zone's data into the first one's file.
      if (ids.has(entry.id)) continue;
      ids.add(entry.id);
      const zone = await loadOne(folder, entry, seen);
      if (context.session !== own) return false;
      loaded.set(keyOf(entry), zone);
    }
    // Ids, names and icons may have been edited while the files loaded (a new file name waits
    // in the queue for its look into the folder): key each zone by its entry as it is now.
    const listed = new Set(config.zones.map(keyOf));
    const latest = context.state().zonesConfig;
    const entries =
      latest && latest.zones.length === listed.size && latest.zones.every((e) => listed.has(keyOf(e)))
        ? latest.zones
        : config.zones;
    const map = new Map<number, LoadedZone>();
    for (const entry of entries) {
      let zone = loaded.get(keyOf(entry));
      if (zone === undefined || map.has(entry.id)) continue;
      if (zone.config !== entry) {
        const renamed = zone.config.name !== entry.name || zone.config.filename !== entry.filename;
        zone = { ...zone, config: entry };
        if (renamed && zone.isLoaded) zone.errors = revalidate(entry.name, entry.filename, zone.data, zone.errors);
      }
      map.set(entry.id, zone);
    }
    setState({ loadedZones: map, allErrors: collectIssues(map) });
    return true;
  }

  const openProject = (): Promise<void> =>
    context.enqueue(async () => {
      // A second click queued behind the first finds the project already open.
      if (context.state().currentView !== 'welcome') return;
      let folder: string | null;
      let text: string;
      try {
        folder = await native.openDialog({ directory: true, multiple: false, title: TITLE_OPEN });
        if (folder === null || folder === undefined) return;
        if (!(await native.exists(configPath(folder)))) {
          setState({ error: MSG.noConfig });
          return;
        }
        text = await native.readTextFile(configPath(folder));
      } catch (e) {
        setState({ error: MSG.openFailed + failureText(e) });
        return;
      }
      const config = readZonesConfig(text);
      if (config === null) {
        setState({ error: MSG.invalidConfig });
        return;
      }
      const own = ++context.session;
      context.forgetProject();
      setState({
        projectPath: folder,
        zonesConfig: config,
        zoneClashes: noClashes(context.state()),
        error: null,
        currentView: 'editor',
        selectedItem: ZONES_LIST,
      });
      if (await loadInto(folder, config, own)) trackProjectOpened();
    });

  const createProject = (): Promise<void> =>
    context.enqueue(async () => {
      if (context.state().currentView !== 'welcome') return;
      let folder: string | null;
      const config = { zones: [] } as ZonesConfig;
      try {
        folder = await native.openDialog({ directory: true, multiple: false, title: TITLE_CREATE });
        if (folder === null || folder === undefined) return;
        if (await native.exists(configPath(folder))) {
          setState({ error: MSG.projectExists });
          return;
        }
        await native.writeTextFile(configPath(folder), stringifyJson(config));
      } catch (e) {
        setState({ error: MSG.createFailed + failureText(e) });
        return;
      }
      context.session++;
      context.forgetProject();
      setState({
        projectPath: folder,
        zonesConfig: config,
        zoneClashes: noClashes(context.state()),
        loadedZones: new Map(),
        allErrors: [],
        error: null,
        currentView: 'editor',
        selectedItem: ZONES_LIST,
      });
      trackProjectCreated();
    });

  const loadZones = (folder: string, zonesConfig: ZonesConfig): Promise<void> => {
    const own = context.session;
    return context.enqueue(async () => {
      if (context.session === own) await loadInto(folder, zonesConfig, own);
    });
  };

  const goToWelcome = (): void => {
    context.session++;
    context.saveError = null;
    context.forgetProject();
    const state = context.state();
    const fresh = initialState();
    setState({
      ...fresh,
      // Keep empty values as they are, so a second call is no change at all.
      loadedZones: state.loadedZones.size === 0 ? state.loadedZones : fresh.loadedZones,
      allErrors: state.allErrors.length === 0 ? state.allErrors : fresh.allErrors,
      expandedZones: state.expandedZones.size === 0 ? state.expandedZones : fresh.expandedZones,
      zoneClashes: noClashes(state),
      toast: state.toast,
    });
  };

  return { openProject, createProject, loadZones, goToWelcome };
}
