// The project store: the open project's state and every operation that reads or writes the
// project folder.
//
// File work (open, create, save, add, delete, a zone file's move) runs through one FIFO queue,
// one step at a time, and each step reads the state as it is when the step runs and once more
// when it commits, so overlapping clicks and keystrokes can neither undo one another nor move a
// file twice from the same name. Edits that need no file work apply at once.
//
// A zone is followed across edits of its id by a key attached to its entry object, so a queued
// step finds "its" zone even when the id changed while it waited.
//
// Leaving a project (back to welcome) starts a new session: whatever a step of the former
// session still finishes is dropped instead of landing in the next project.
import {
  trackProjectCreated,
  trackProjectOpened,
  trackProjectSaved,
  trackZoneCreated,
  trackZoneDeleted,
} from '../analytics';
import {
  countIssues,
  newZoneData,
  parseJson,
  stringifyJson,
  validateZone,
  withMember,
  type IssueCounts,
  type LoadedZone,
  type ValidationIssue,
  type ZoneData,
  type ZoneDevices,
  type ZoneEntry,
  type ZonesConfig,
} from '../model';
import { failureText, type NativeCommands } from '../native';
import { filenameFromName, sanitizeFilename } from './filenames';
import type {
  LoadedZonesUpdate,
  ProjectActions,
  ProjectState,
  ProjectStore,
  ProjectStoreApi,
  ProjectStoreListener,
  SelectedItem,
} from './types';

const TITLE_OPEN = 'Sélectionner un dossier de projet Orlune';
const TITLE_CREATE = 'Sélectionner un dossier pour le nouveau projet';
const SAVED_TOAST = '✅ Sauvegardé !';
const TOAST_MS = 3000;

const MSG = {
  noConfig: 'Ce dossier ne contient pas de fichier zones.config.json',
  invalidConfig: 'Le fichier zones.config.json contient du JSON invalide',
  openFailed: "Erreur lors de l'ouverture : ",
  projectExists: 'Ce dossier contient déjà un projet Orlune (zones.config.json existe)',
  createFailed: 'Erreur lors de la création : ',
  saveFailed: 'Erreur lors de la sauvegarde : ',
  renameFailed: 'Erreur lors du renommage du fichier : ',
  addFailed: 'Erreur lors de la création de la zone : ',
  deleteFailed: 'Erreur lors de la suppression : ',
  readFailed: 'Erreur de lecture: ',
  idTaken: (id: unknown) => `L'ID ${textOf(id)} est déjà utilisé par une autre zone`,
  fileTaken: (filename: string) => `Une zone avec le fichier "${filename}.json" existe déjà`,
  fileMissing: (filename: string) => `Fichier ${filename}.json introuvable`,
  invalidZone: (filename: string) => `JSON invalide dans ${filename}.json`,
  duplicateFile: (filename: string) => `Fichier ${filename}.json déjà utilisé par une autre zone`,
};

const ZONES_LIST: SelectedItem = Object.freeze({ type: 'zones-config' });
const NO_ISSUES: IssueCounts = Object.freeze({ errors: 0, warnings: 0 });
const DONE: Promise<void> = Promise.resolve();

function initialState(): ProjectState {
  return {
    currentView: 'welcome',
    projectPath: null,
    zonesConfig: null,
    loadedZones: new Map(),
    allErrors: [],
    expandedZones: new Set(),
    selectedItem: null,
    error: null,
    toast: null,
    showErrorPanel: false,
    hasUnsavedChanges: false,
  };
}

/** Not null, false, 0, NaN or the empty text. */
const isSet = (value: unknown): boolean => !!value;

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/**
 * A zone entry's member as text. Hand-edited lists can hold an object whose "toString" is no
 * function, which String() refuses: that must not stop a load or a save.
 */
function textOf(value: unknown): string {
  try {
    return String(value);
  } catch {
    return Object.prototype.toString.call(value);
  }
}

const configPath = (folder: string) => `${folder}/zones.config.json`;
const zonePath = (folder: string, filename: unknown) => `${folder}/${textOf(filename)}.json`;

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

function issuesOf(map: Map<number, LoadedZone>): ValidationIssue[] {
  const issues: ValidationIssue[] = [];
  for (const zone of map.values()) if (Array.isArray(zone.errors)) issues.push(...zone.errors);
  return issues;
}

function nextZoneId(config: ZonesConfig): number {
  let max = -Infinity;
  for (const entry of config.zones) if (typeof entry.id === 'number' && entry.id > max) max = entry.id;
  return max === -Infinity ? 1 : max + 1;
}

function deriveFilename(key: 'name' | 'filename', value: unknown): string {
  const text = typeof value === 'string' ? value : textOf(value ?? '');
  return key === 'name' ? filenameFromName(text) : sanitizeFilename(text);
}

/** Hand-edited lists may give two entries one id. */
const isIdShared = (config: ZonesConfig, id: number): boolean =>
  config.zones.filter((e) => e.id === id).length > 1;

const isFileKey = (key: string): key is 'name' | 'filename' => key === 'name' || key === 'filename';

/** The issues of edited data; data that no longer reads keeps the issues it had. */
function revalidate(name: unknown, filename: unknown, data: unknown, fallback: ValidationIssue[]): ValidationIssue[] {
  try {
    return validateZone(name as string, filename as string, data);
  } catch {
    return fallback;
  }
}

function notLoaded(config: ZoneEntry, loadError: string): LoadedZone {
  return { config, data: null, errors: [], isLoaded: false, loadError };
}

export function createProjectStore(native: NativeCommands): ProjectStoreApi {
  let state: ProjectState = initialState();
  const listeners = new Set<ProjectStoreListener>();

  // Bumped by every change of the project's content, so a save knows whether the user edited
  // while it was writing.
  let edits = 0;
  // Bumped when a project is left or another one is set up.
  let session = 0;
  // The text of the last failed save, while it may still stand in `error`: the next successful
  // save takes it away, and zone-list edits, which clear other errors, leave it standing, since
  // the project is still not on disk.
  let saveError: string | null = null;
  const errorAfterEdit = (): string | null => (state.error !== null && state.error === saveError ? state.error : null);

  // ---- zone identity across id changes
  const zoneKeys = new WeakMap<object, number>();
  let nextKey = 1;
  const keyOf = (entry: ZoneEntry): number => {
    let key = zoneKeys.get(entry);
    if (key === undefined) {
      key = nextKey++;
      zoneKeys.set(entry, key);
    }
    return key;
  };
  const findByKey = (config: ZonesConfig, key: number) => config.zones.find((e) => keyOf(e) === key);
  // Queued moves per zone: later edits of that zone queue behind them to keep their order.
  const pendingMoves = new Map<number, number>();

  // ---- the FIFO queue of file work
  let tail: Promise<void> = DONE;
  const enqueue = (step: () => Promise<void>): Promise<void> => {
    const run = tail.then(step).catch((e: unknown) => {
      console.error('project store: step failed', e);
    });
    tail = run;
    return run;
  };

  // ---- state and notification
  let countsFor: ValidationIssue[] | null = null;
  let counts: IssueCounts = NO_ISSUES;
  const totalOf = (issues: ValidationIssue[]): IssueCounts => {
    if (issues !== countsFor) {
      countsFor = issues;
      counts = countIssues(issues);
    }
    return counts;
  };

  let actions!: ProjectActions;
  const snapshotOf = (s: ProjectState): ProjectStore =>
    Object.freeze({ ...s, totalErrors: totalOf(s.allErrors), ...actions });
  let snapshot: ProjectStore;

  let batchDepth = 0;
  let batchStart: ProjectStore | null = null;
  const emit = (next: ProjectStore, previous: ProjectStore) => {
    for (const listener of [...listeners]) listener(next, previous);
  };

  const setState = (patch: Partial<ProjectState>): void => {
    let changed = false;
    for (const key of Object.keys(patch) as (keyof ProjectState)[]) {
      if (!Object.is(patch[key], state[key])) {
        changed = true;
        break;
      }
    }
    if (!changed) return;
    state = { ...state, ...patch };
    const previous = snapshot;
    snapshot = snapshotOf(state);
    if (batchDepth > 0) batchStart ??= previous;
    else emit(snapshot, previous);
  };

  const batch = (run: () => void): void => {
    batchDepth++;
    try {
      run();
    } finally {
      batchDepth--;
      if (batchDepth === 0 && batchStart !== null) {
        const previous = batchStart;
        batchStart = null;
        if (previous !== snapshot) emit(snapshot, previous);
      }
    }
  };

  const markEdited = (patch: Partial<ProjectState>): void => {
    edits++;
    setState({ ...patch, hasUnsavedChanges: true });
  };

  // ---- loading

  async function loadOne(folder: string, entry: ZoneEntry, seen: Set<string>): Promise<LoadedZone> {
    const filename = textOf(entry.filename);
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
    for (const entry of config.zones) {
      // The map holds one zone per id and every operation finds the first entry of an id, so
      // a later entry with the same id stays unloaded: its file is never read nor written, and
      // no edit of the first entry can send the other zone's data into the first one's file.
      if (ids.has(entry.id)) continue;
      ids.add(entry.id);
      const zone = await loadOne(folder, entry, seen);
      if (session !== own) return false;
      loaded.set(keyOf(entry), zone);
    }
    // Ids, names and icons may have been edited while the files loaded (file names cannot: a
    // move waits in the queue): key each zone by its entry as it is now.
    const listed = new Set(config.zones.map(keyOf));
    const latest = state.zonesConfig;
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
    setState({ loadedZones: map, allErrors: issuesOf(map) });
    return true;
  }

  // ---- project operations

  const openProject = (): Promise<void> =>
    enqueue(async () => {
      // A second click queued behind the first finds the project already open.
      if (state.currentView !== 'welcome') return;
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
      const own = ++session;
      setState({
        projectPath: folder,
        zonesConfig: config,
        error: null,
        currentView: 'editor',
        selectedItem: ZONES_LIST,
      });
      if (await loadInto(folder, config, own)) trackProjectOpened();
    });

  const createProject = (): Promise<void> =>
    enqueue(async () => {
      if (state.currentView !== 'welcome') return;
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
      session++;
      setState({
        projectPath: folder,
        zonesConfig: config,
        loadedZones: new Map(),
        allErrors: [],
        error: null,
        currentView: 'editor',
        selectedItem: ZONES_LIST,
      });
      trackProjectCreated();
    });

  const loadZones = (folder: string, zonesConfig: ZonesConfig): Promise<void> => {
    const own = session;
    return enqueue(async () => {
      if (session === own) await loadInto(folder, zonesConfig, own);
    });
  };

  const saveProject = (): Promise<void> => {
    const own = session;
    return enqueue(async () => {
      if (session !== own) return;
      const { projectPath: folder, zonesConfig: config, loadedZones: zones } = state;
      if (folder === null || config === null) return;
      const editsAtStart = edits;
      let file = 'zones.config.json';
      try {
        await native.writeTextFile(configPath(folder), stringifyJson(config));
        for (const zone of zones.values()) {
          // A zone whose file failed to load is never written: its file stays as it was.
          if (!zone.isLoaded || !isSet(zone.data)) continue;
          file = `${textOf(zone.config.filename)}.json`;
          await native.writeTextFile(zonePath(folder, zone.config.filename), stringifyJson(zone.data));
        }
      } catch (e) {
        // A rejected native call is a text that names its path already; anything else (the
        // writer refusing the data, an exception) gets the name of the file it stopped on.
        const text = typeof e === 'string' ? e : `${file} : ${failureText(e)}`;
        if (session === own) {
          saveError = MSG.saveFailed + text;
          setState({ error: saveError });
        }
        return;
      }
      if (session !== own) return;
      // An edit made while the files were being written is not on disk yet: it stays unsaved.
      const unchanged = edits === editsAtStart && state.zonesConfig === config && state.loadedZones === zones;
      const patch: Partial<ProjectState> = { toast: SAVED_TOAST };
      if (unchanged) patch.hasUnsavedChanges = false;
      // The failure of an earlier save is over once a save went through; other errors stay.
      if (saveError !== null && state.error === saveError) patch.error = null;
      saveError = null;
      setState(patch);
      setTimeout(() => setState({ toast: null }), TOAST_MS);
      trackProjectSaved(config.zones.length);
    });
  };

  const goToWelcome = (): void => {
    session++;
    saveError = null;
    const fresh = initialState();
    setState({
      ...fresh,
      // Keep empty values as they are, so a second call is no change at all.
      loadedZones: state.loadedZones.size === 0 ? state.loadedZones : fresh.loadedZones,
      allErrors: state.allErrors.length === 0 ? state.allErrors : fresh.allErrors,
      expandedZones: state.expandedZones.size === 0 ? state.expandedZones : fresh.expandedZones,
      toast: state.toast,
    });
  };

  // ---- at-once operations

  const toggleZone = (zoneId: number): void => {
    const expanded = new Set(state.expandedZones);
    if (expanded.has(zoneId)) expanded.delete(zoneId);
    else expanded.add(zoneId);
    setState({ expandedZones: expanded });
  };

  const selectItem = (item: SelectedItem | null): void => setState({ selectedItem: item });

  const dismissError = (): void => setState({ error: null });

  const updateZoneData = (zoneId: number, key: string, value: unknown): void => {
    const zone = state.loadedZones.get(zoneId);
    if (zone === undefined || !isSet(zone.data)) {
      markEdited({});
      return;
    }
    const data = withMember(zone.data as ZoneData, key, value);
    const errors = revalidate(zone.config.name, zone.config.filename, data, zone.errors);
    const loadedZones = new Map(state.loadedZones).set(zoneId, { ...zone, data, errors });
    markEdited({ loadedZones, allErrors: issuesOf(loadedZones) });
  };

  const getZoneErrorCount = (zoneId: number): IssueCounts => {
    const zone = state.loadedZones.get(zoneId);
    return zone ? countIssues(zone.errors) : { errors: 0, warnings: 0 };
  };

  const getZoneDevices = (zoneId: number): ZoneDevices | null => {
    const zone = state.loadedZones.get(zoneId);
    const devices = zone?.data ? zone.data.devices : undefined;
    return devices && isSet(devices) ? devices : null;
  };

  const isZoneIdUnique = (id: number, excludeId: number): boolean => {
    const config = state.zonesConfig;
    if (config === null) return true;
    return !config.zones.some((e) => e.id === id && e.id !== excludeId);
  };

  // ---- zone list operations

  /** Applies an entry edit to the latest list and loaded zones (steps without file work). */
  const commitEntryEdit = (zoneKey: number, key: string, value: unknown): void => {
    const config = state.zonesConfig;
    if (config === null) return;
    const entry = findByKey(config, zoneKey);
    if (entry === undefined) return;
    let updated = withMember(entry, key, value);
    if (isFileKey(key)) updated = withMember(updated, 'filename', deriveFilename(key, value));
    zoneKeys.set(updated, zoneKey);
    const zonesConfig = withMember(config, 'zones', config.zones.map((e) => (e === entry ? updated : e)));
    let loadedZones = state.loadedZones;
    let allErrors = state.allErrors;
    const zone = loadedZones.get(entry.id);
    if (zone !== undefined) {
      const next: LoadedZone = { ...zone, config: updated };
      // Issue ids and paths name the zone: work them out again for its new name or file name.
      const renamed = isFileKey(key) && next.isLoaded && isSet(next.data);
      if (renamed) next.errors = revalidate(updated.name, updated.filename, next.data, next.errors);
      loadedZones = new Map();
      for (const [id, z] of state.loadedZones) {
        if (id === entry.id) loadedZones.set(updated.id, next);
        else loadedZones.set(id, z);
      }
      if (renamed) allErrors = issuesOf(loadedZones);
    }
    markEdited({ zonesConfig, loadedZones, allErrors, error: errorAfterEdit() });
  };

  /** An entry edit as a queued step: refusals, then the file's move, then the commit. */
  async function entryEditStep(zoneKey: number, key: string, value: unknown, own: number): Promise<void> {
    if (session !== own) return;
    const { zonesConfig: config, projectPath: folder } = state;
    if (config === null || folder === null) return;
    const entry = findByKey(config, zoneKey);
    if (entry === undefined) return;
    if (key === 'id' && typeof value === 'number' && !isZoneIdUnique(value, entry.id)) {
      setState({ error: MSG.idTaken(value) });
      return;
    }
    if (isFileKey(key)) {
      const former = textOf(entry.filename);
      const target = deriveFilename(key, value);
      if (target !== former) {
        if (config.zones.some((e) => e !== entry && textOf(e.filename) === target)) {
          setState({ error: MSG.fileTaken(target) });
          return;
        }
        try {
          // A file that no entry lists (a leftover, or put there by hand) is never overwritten.
          if (await native.exists(zonePath(folder, target))) {
            if (session === own) setState({ error: MSG.fileTaken(target) });
            return;
          }
          // A file that another entry also lists stays where it is: it is that zone's file too.
          const shared = config.zones.some((e) => e !== entry && textOf(e.filename) === textOf(former));
          if (!shared && (await native.exists(zonePath(folder, former)))) {
            const text = await native.readTextFile(zonePath(folder, former));
            await native.writeTextFile(zonePath(folder, target), text);
            await native.remove(zonePath(folder, former));
          }
        } catch (e) {
          if (session === own) setState({ error: MSG.renameFailed + failureText(e) });
          return;
        }
        if (session !== own) return;
      }
    }
    commitEntryEdit(zoneKey, key, value);
  }

  const updateZoneConfig = (zoneId: number, key: string, value: unknown): Promise<void> => {
    const { zonesConfig: config, projectPath: folder } = state;
    if (config === null || folder === null) return DONE;
    const entry = config.zones.find((e) => e.id === zoneId);
    // Which of the entries holding a shared id the caller meant is unknown: only a new id,
    // which the first of them takes, is accepted until the ids differ.
    if (key !== 'id' && isIdShared(config, zoneId)) {
      setState({ error: MSG.idTaken(zoneId) });
      return DONE;
    }
    const zoneKey = entry === undefined ? undefined : keyOf(entry);
    const needsMove =
      entry !== undefined && isFileKey(key) && deriveFilename(key, value) !== entry.filename;
    if (zoneKey !== undefined && (needsMove || pendingMoves.has(zoneKey))) {
      const own = session;
      pendingMoves.set(zoneKey, (pendingMoves.get(zoneKey) ?? 0) + 1);
      return enqueue(() => entryEditStep(zoneKey, key, value, own)).then(() => {
        const left = (pendingMoves.get(zoneKey) ?? 1) - 1;
        if (left > 0) pendingMoves.set(zoneKey, left);
        else pendingMoves.delete(zoneKey);
      });
    }
    if (key === 'id' && typeof value === 'number' && !isZoneIdUnique(value, zoneId)) {
      setState({ error: MSG.idTaken(value) });
      return DONE;
    }
    if (zoneKey !== undefined) commitEntryEdit(zoneKey, key, value);
    return DONE;
  };

  const addZone = (name: string, icon: string): Promise<void> => {
    const own = session;
    return enqueue(async () => {
      if (session !== own) return;
      const { zonesConfig: config, projectPath: folder } = state;
      if (config === null || folder === null) return;
      let id = nextZoneId(config);
      const filename = filenameFromName(name);
      if (config.zones.some((e) => textOf(e.filename) === filename)) {
        setState({ error: MSG.fileTaken(filename) });
        return;
      }
      const data = newZoneData(id, name);
      const path = zonePath(folder, filename);
      try {
        if (await native.exists(path)) {
          if (session === own) setState({ error: MSG.fileTaken(filename) });
          return;
        }
        await native.writeTextFile(path, stringifyJson(data));
      } catch (e) {
        if (session === own) setState({ error: MSG.addFailed + failureText(e) });
        return;
      }
      if (session !== own || state.zonesConfig === null) return;
      const latest = state.zonesConfig;
      // An id typed into another zone while the file was written may have taken this one.
      if (latest.zones.some((e) => e.id === id)) id = nextZoneId(latest);
      const entry: ZoneEntry = { id, name, filename, icon };
      const loadedZones = new Map(state.loadedZones).set(id, { config: entry, data, errors: [], isLoaded: true });
      markEdited({ zonesConfig: withMember(latest, 'zones', [...latest.zones, entry]), loadedZones, error: errorAfterEdit() });
      trackZoneCreated(name);
    });
  };

  const deleteZone = (zoneId: number): Promise<void> => {
    const config = state.zonesConfig;
    if (config === null || state.projectPath === null) return DONE;
    const called = config.zones.find((e) => e.id === zoneId);
    if (called === undefined) return DONE;
    // Removing the first entry's file for a click on another entry of the same id would lose it.
    if (isIdShared(config, zoneId)) {
      setState({ error: MSG.idTaken(zoneId) });
      return DONE;
    }
    const zoneKey = keyOf(called);
    const own = session;
    return enqueue(async () => {
      if (session !== own) return;
      const { zonesConfig: current, projectPath: folder } = state;
      if (current === null || folder === null) return;
      const entry = findByKey(current, zoneKey);
      if (entry === undefined) return;
      const shared = current.zones.some((e) => e !== entry && textOf(e.filename) === textOf(entry.filename));
      try {
        if (!shared && (await native.exists(zonePath(folder, entry.filename)))) {
          await native.remove(zonePath(folder, entry.filename));
        }
      } catch (e) {
        if (session === own) setState({ error: MSG.deleteFailed + failureText(e) });
        return;
      }
      if (session !== own || state.zonesConfig === null) return;
      const latest = state.zonesConfig;
      const deleted = findByKey(latest, zoneKey) ?? entry;
      const id = deleted.id;
      const loadedZones = new Map(state.loadedZones);
      loadedZones.delete(id);
      markEdited({
        zonesConfig: withMember(latest, 'zones', latest.zones.filter((e) => e.id !== id)),
        loadedZones,
        allErrors: issuesOf(loadedZones),
      });
      trackZoneDeleted(deleted.name);
    });
  };

  // ---- setters handed to the device mutations and the views

  const setShowErrorPanel = (value: boolean): void => setState({ showErrorPanel: value });
  const setAllErrors = (issues: ValidationIssue[]): void => setState({ allErrors: issues });
  const setHasUnsavedChanges = (value: boolean): void => {
    if (value) edits++;
    setState({ hasUnsavedChanges: value });
  };
  const setLoadedZones = (update: LoadedZonesUpdate): void => {
    // The updater may set other fields (the issue list) itself: the views hear one change.
    batch(() => {
      const next = typeof update === 'function' ? update(state.loadedZones) : update;
      setState({ loadedZones: next });
    });
  };

  actions = {
    openProject,
    createProject,
    saveProject,
    loadZones,
    toggleZone,
    selectItem,
    dismissError,
    updateZoneData,
    getZoneErrorCount,
    getZoneDevices,
    goToWelcome,
    isZoneIdUnique,
    updateZoneConfig,
    addZone,
    deleteZone,
    filenameFromName,
    sanitizeFilename,
    setShowErrorPanel,
    setLoadedZones,
    setAllErrors,
    setHasUnsavedChanges,
  };
  snapshot = snapshotOf(state);

  return {
    getState: () => snapshot,
    subscribe(listener: ProjectStoreListener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}
