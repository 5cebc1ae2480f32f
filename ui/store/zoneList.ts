// The zone list: ids, names and file names of its entries, and zones added and deleted together
// with their files.
//
// A rename touches no file: the entry takes its new file name in memory and Save moves the file
// (see save.ts). Names and ids apply at once, so a field always shows what was typed; what
// another zone holds waits as the zone's clash until it is free, and every change of the list
// looks again whether it is. A file name that only the folder can tell free is asked for in a
// queued step, on the state as it is when the step runs.
import { trackZoneCreated, trackZoneDeleted } from '../analytics';
import {
  collectIssues,
  newZoneData,
  stringifyJson,
  withMember,
  type LoadedZone,
  type ZoneEntry,
  type ZonesConfig,
} from '../model';
import { failureText } from '../native';
import { DONE, type StoreContext } from './context';
import { filenameFromName, sanitizeFilename } from './filenames';
import { isSet, revalidate, textOf, zonePath } from './shared';
import type { ProjectActions, ZoneClash } from './types';
import { fileVerdict, RESERVED_FILENAME } from './zoneFiles';

const MSG = {
  renameFailed: 'Erreur lors du renommage du fichier : ',
  addFailed: 'Erreur lors de la création de la zone : ',
  deleteFailed: 'Erreur lors de la suppression : ',
  idTaken: (id: unknown) => `L'ID ${textOf(id)} est déjà utilisé par une autre zone`,
  fileTaken: (filename: string) => `Une zone avec le fichier "${filename}.json" existe déjà`,
};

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
const isIdShared = (config: ZonesConfig, id: number): boolean => config.zones.filter((e) => e.id === id).length > 1;

const isFileKey = (key: string): key is 'name' | 'filename' => key === 'name' || key === 'filename';

function sameClashes(a: ReadonlyMap<number, ZoneClash>, b: ReadonlyMap<number, ZoneClash>): boolean {
  if (a.size !== b.size) return false;
  for (const [id, clash] of a) if (b.get(id) !== clash) return false;
  return true;
}

/** What the folder said of a file name, for the step that asked. */
interface DiskAnswer {
  target: string;
  exists: boolean;
}

export type ZoneListOperations = Pick<
  ProjectActions,
  'isZoneIdUnique' | 'updateZoneConfig' | 'addZone' | 'deleteZone'
> & {
  /** Files were moved or removed: clashes that waited on the folder look again. */
  filesChanged(): void;
};

export function zoneListOperations(context: StoreContext): ZoneListOperations {
  const { native, zoneKeys, files, clashes, intents, core, setState, markEdited } = context;
  const { keyOf } = zoneKeys;
  /** Queued and not yet started look-ups of a zone's file name, by zone key. */
  const queued = new Map<number, Promise<void>>();
  /** Zones whose look-up is asking the folder right now: nobody needs to ask for them again. */
  const asking = new Set<number>();
  /** The file name the folder last said was taken, by zone key: asked again only once files change. */
  const takenOnDisk = new Map<number, string>();

  const isZoneIdUnique = (id: number, excludeId: number): boolean => {
    const config = context.state().zonesConfig;
    if (config === null) return true;
    return !config.zones.some((e) => e.id === id && e.id !== excludeId);
  };

  /** The standing error, unless it is the refusal that `text` repeats: that one is over. */
  const errorWithout = (text: string): string | null => {
    const { error } = context.state();
    return error === text ? null : error;
  };

  const setClash = (zoneKey: number, part: { id?: number | undefined; filename?: string | undefined }): void => {
    const current = clashes.get(zoneKey);
    const id = 'id' in part ? part.id : current?.id;
    const filename = 'filename' in part ? part.filename : current?.filename;
    if (id === current?.id && filename === current?.filename) return;
    if (id === undefined && filename === undefined) {
      clashes.delete(zoneKey);
      return;
    }
    const next: { id?: number; filename?: string } = {};
    if (id !== undefined) next.id = id;
    if (filename !== undefined) next.filename = filename;
    clashes.set(zoneKey, Object.freeze(next));
  };

  /** Shows the clashes by the zones' current ids; the same map while they stay. */
  const publish = (): void => {
    const { zonesConfig: config, zoneClashes: shown } = context.state();
    if (clashes.size === 0 && shown.size === 0) return;
    const next = new Map<number, ZoneClash>();
    for (const entry of config?.zones ?? []) {
      const clash = clashes.get(keyOf(entry));
      if (clash !== undefined && !next.has(entry.id)) next.set(entry.id, clash);
    }
    if (!sameClashes(shown, next)) setState({ zoneClashes: next });
  };

  /** Applies an entry edit to the latest list and loaded zones, and marks the project edited. */
  const applyEntry = (zoneKey: number, key: string, value: unknown, error: string | null): void => {
    const state = context.state();
    const config = state.zonesConfig;
    if (config === null) return;
    const entry = zoneKeys.find(config, zoneKey);
    if (entry === undefined) return;
    const updated = withMember(entry, key, value);
    zoneKeys.follow(updated, zoneKey);
    const zonesConfig = withMember(
      config,
      'zones',
      config.zones.map((e) => (e === entry ? updated : e)),
    );
    let loadedZones = state.loadedZones;
    let allErrors = state.allErrors;
    const zone = loadedZones.get(entry.id);
    // With an id shared by hand, the zone held under it may be the other entry's.
    if (zone !== undefined && zone.config === entry) {
      const next: LoadedZone = { ...zone, config: updated };
      // Issue ids and paths name the zone: work them out again for its new name or file name.
      const renamed = isFileKey(key) && next.isLoaded && isSet(next.data);
      if (renamed) next.errors = revalidate(updated.name, updated.filename, next.data, next.errors);
      loadedZones = new Map();
      for (const [id, z] of state.loadedZones) {
        if (id === entry.id) loadedZones.set(updated.id, next);
        else loadedZones.set(id, z);
      }
      if (renamed) allErrors = collectIssues(loadedZones);
    }
    markEdited({ zonesConfig, loadedZones, allErrors, error });
  };

  /** The zone has the file name it was to take, or gave up on it. */
  const settled = (zoneKey: number): void => {
    intents.delete(zoneKey);
    takenOnDisk.delete(zoneKey);
    setClash(zoneKey, { filename: undefined });
  };

  /**
   * Settles the zone's file name where memory (or the folder's `answer`) tells; returns the file
   * name to ask the folder about otherwise.
   */
  const decide = (zoneKey: number, answer?: DiskAnswer): string | null => {
    const intent = intents.get(zoneKey);
    if (intent === undefined) return null;
    const config = context.state().zonesConfig;
    const entry = config === null ? undefined : zoneKeys.find(config, zoneKey);
    if (config === null || entry === undefined) {
      settled(zoneKey);
      return null;
    }
    const target = intent.typed ?? deriveFilename('name', entry.name);
    if (target === textOf(entry.filename)) {
      settled(zoneKey);
      return null;
    }
    let verdict = fileVerdict(files, zoneKeys, config, zoneKey, target);
    if (verdict === 'ask') {
      if (answer?.target !== target) return target;
      verdict = answer.exists ? 'taken' : 'free';
      if (answer.exists) takenOnDisk.set(zoneKey, target);
    }
    if (verdict === 'free') {
      const error = intent.typed !== undefined ? context.errorAfterEdit() : errorWithout(MSG.fileTaken(target));
      settled(zoneKey);
      applyEntry(zoneKey, 'filename', target, error);
    } else if (intent.typed !== undefined) {
      // A typed file name is refused; the zone keeps its file.
      settled(zoneKey);
      setState({ error: MSG.fileTaken(target) });
    } else if (clashes.get(zoneKey)?.filename !== target) {
      // The name stands; its file name waits until it is free. Said once, not again at every
      // look while it waits.
      setClash(zoneKey, { filename: target });
      setState({ error: MSG.fileTaken(target) });
    }
    return null;
  };

  /** Runs `change`, then lets the clashes it may have freed take what they waited for. */
  const changeList = <T>(change: () => T, filesMoved = false): T => {
    let result!: T;
    core.batch(() => {
      result = change();
      let folderChanged = filesMoved;
      for (;;) {
        const before = context.edits;
        for (const [zoneKey, clash] of clashes) {
          if (clash.id === undefined) continue;
          const config = context.state().zonesConfig;
          const entry = config === null ? undefined : zoneKeys.find(config, zoneKey);
          if (entry === undefined) {
            clashes.delete(zoneKey);
            continue;
          }
          if (!isZoneIdUnique(clash.id, entry.id)) continue;
          const id = clash.id;
          setClash(zoneKey, { id: undefined });
          applyEntry(zoneKey, 'id', id, errorWithout(MSG.idTaken(id)));
        }
        for (const [zoneKey, clash] of [...clashes]) {
          if (clash.filename === undefined || !intents.has(zoneKey) || asking.has(zoneKey)) continue;
          if (!folderChanged && takenOnDisk.get(zoneKey) === clash.filename) continue;
          if (decide(zoneKey) !== null) void lookUp(zoneKey);
        }
        folderChanged = false;
        // A zone that took an id or a file name may have let go of one another zone waits for.
        if (context.edits === before) break;
      }
      publish();
    });
    return result;
  };

  /** Asks the folder about the zone's file name in a queued step; one waiting step per zone. */
  const lookUp = (zoneKey: number): Promise<void> => {
    const waiting = queued.get(zoneKey);
    if (waiting !== undefined) return waiting;
    const own = context.session;
    const step = context.enqueue(async () => {
      queued.delete(zoneKey);
      if (context.session !== own) return;
      const folder = context.state().projectPath;
      asking.add(zoneKey);
      let answer: DiskAnswer;
      try {
        const target = changeList(() => decide(zoneKey));
        if (folder === null || target === null) return;
        answer = { target, exists: await native.exists(zonePath(folder, target)) };
      } catch (e) {
        if (context.session !== own) return;
        changeList(() => {
          settled(zoneKey);
          setState({ error: MSG.renameFailed + failureText(e) });
        });
        return;
      } finally {
        asking.delete(zoneKey);
      }
      if (context.session !== own) return;
      // What changed meanwhile wins; a name typed meanwhile has a step of its own.
      changeList(() => void decide(zoneKey, answer));
    });
    queued.set(zoneKey, step);
    return step;
  };

  const resolve = (zoneKey: number): Promise<void> => (decide(zoneKey) === null ? DONE : lookUp(zoneKey));

  const editId = (zoneKey: number, entry: ZoneEntry, value: unknown): void => {
    if (typeof value === 'number' && !isZoneIdUnique(value, entry.id)) {
      setClash(zoneKey, { id: value });
      setState({ error: MSG.idTaken(value) });
      return;
    }
    setClash(zoneKey, { id: undefined });
    applyEntry(zoneKey, 'id', value, context.errorAfterEdit());
  };

  const editName = (zoneKey: number, value: unknown): Promise<void> => {
    const derived = deriveFilename('name', value);
    const { error } = context.state();
    // Typing on while the file name still clashes keeps the clash's message.
    const clashing = clashes.get(zoneKey)?.filename === derived && error === MSG.fileTaken(derived);
    applyEntry(zoneKey, 'name', value, clashing ? error : context.errorAfterEdit());
    intents.set(zoneKey, {});
    return resolve(zoneKey);
  };

  const editFilename = (zoneKey: number, entry: ZoneEntry, value: unknown): Promise<void> => {
    const typed = deriveFilename('filename', value);
    // A file name of the user's own choosing ends the wait for the one the name leads to.
    settled(zoneKey);
    if (typed === textOf(entry.filename)) {
      applyEntry(zoneKey, 'filename', typed, context.errorAfterEdit());
      return DONE;
    }
    intents.set(zoneKey, { typed });
    return resolve(zoneKey);
  };

  const updateZoneConfig = (zoneId: number, key: string, value: unknown): Promise<void> => {
    const { zonesConfig: config, projectPath: folder } = context.state();
    if (config === null || folder === null) return DONE;
    const entry = config.zones.find((e) => e.id === zoneId);
    // Which of the entries holding a shared id the caller meant is unknown: only a new id,
    // which the first of them takes, is accepted until the ids differ.
    if (key !== 'id' && isIdShared(config, zoneId)) {
      setState({ error: MSG.idTaken(zoneId) });
      return DONE;
    }
    if (entry === undefined) return DONE;
    const zoneKey = keyOf(entry);
    return changeList(() => {
      if (key === 'name') return editName(zoneKey, value);
      if (key === 'filename') return editFilename(zoneKey, entry, value);
      if (key === 'id') editId(zoneKey, entry, value);
      else applyEntry(zoneKey, key, value, context.errorAfterEdit());
      return DONE;
    });
  };

  const addZone = (name: string, icon: string): Promise<void> => {
    const own = context.session;
    return context.enqueue(async () => {
      if (context.session !== own) return;
      const { zonesConfig: config, projectPath: folder } = context.state();
      if (config === null || folder === null) return;
      let id = nextZoneId(config);
      const filename = filenameFromName(name);
      if (fileVerdict(files, zoneKeys, config, null, filename) === 'taken') {
        setState({ error: MSG.fileTaken(filename) });
        return;
      }
      const data = newZoneData(id, name);
      const path = zonePath(folder, filename);
      try {
        if (await native.exists(path)) {
          if (context.session === own) setState({ error: MSG.fileTaken(filename) });
          return;
        }
        await native.writeTextFile(path, stringifyJson(data));
      } catch (e) {
        if (context.session === own) setState({ error: MSG.addFailed + failureText(e) });
        return;
      }
      const state = context.state();
      if (context.session !== own || state.zonesConfig === null) return;
      const latest = state.zonesConfig;
      // An id typed into another zone while the file was written may have taken this one.
      if (latest.zones.some((e) => e.id === id)) id = nextZoneId(latest);
      const entry: ZoneEntry = { id, name, filename, icon };
      files.onDisk.set(keyOf(entry), filename);
      files.added.add(keyOf(entry));
      const errors = revalidate(name, filename, data, []);
      const loadedZones = new Map(state.loadedZones).set(id, { config: entry, data, errors, isLoaded: true });
      changeList(() =>
        markEdited({
          zonesConfig: withMember(latest, 'zones', [...latest.zones, entry]),
          loadedZones,
          allErrors: collectIssues(loadedZones),
          error: context.errorAfterEdit(),
        }),
      );
      trackZoneCreated(name);
    });
  };

  const deleteZone = (zoneId: number): Promise<void> => {
    const { zonesConfig: config, projectPath } = context.state();
    if (config === null || projectPath === null) return DONE;
    const called = config.zones.find((e) => e.id === zoneId);
    if (called === undefined) return DONE;
    // Removing the first entry's file for a click on another entry of the same id would lose it.
    if (isIdShared(config, zoneId)) {
      setState({ error: MSG.idTaken(zoneId) });
      return DONE;
    }
    const zoneKey = keyOf(called);
    const own = context.session;
    return context.enqueue(async () => {
      if (context.session !== own) return;
      const { zonesConfig: current, projectPath: folder } = context.state();
      if (current === null || folder === null) return;
      const entry = zoneKeys.find(current, zoneKey);
      if (entry === undefined) return;
      // The file the zone has on disk, which a rename not yet saved has not moved.
      const onDisk = files.onDisk.get(zoneKey) ?? textOf(entry.filename);
      // A file that another entry also lists, or another zone's file, stays.
      const shared = current.zones.some(
        (e) => e !== entry && (textOf(e.filename) === onDisk || files.onDisk.get(keyOf(e)) === onDisk),
      );
      try {
        if (!shared && onDisk !== RESERVED_FILENAME && (await native.exists(zonePath(folder, onDisk)))) {
          await native.remove(zonePath(folder, onDisk));
        }
      } catch (e) {
        if (context.session === own) setState({ error: MSG.deleteFailed + failureText(e) });
        return;
      }
      const state = context.state();
      if (context.session !== own || state.zonesConfig === null) return;
      const latest = state.zonesConfig;
      const deleted = zoneKeys.find(latest, zoneKey) ?? entry;
      const id = deleted.id;
      const loadedZones = new Map(state.loadedZones);
      loadedZones.delete(id);
      let expandedZones = state.expandedZones;
      if (expandedZones.has(id)) {
        expandedZones = new Set(expandedZones);
        expandedZones.delete(id);
      }
      files.onDisk.delete(zoneKey);
      files.added.delete(zoneKey);
      // Copies a failed save left for it go with the next save that succeeds.
      for (const [name, owner] of files.unlisted) {
        if (owner !== zoneKey) continue;
        files.unlisted.delete(name);
        files.toRemove.add(name);
      }
      settled(zoneKey);
      clashes.delete(zoneKey);
      changeList(
        () =>
          markEdited({
            zonesConfig: withMember(
              latest,
              'zones',
              latest.zones.filter((e) => e.id !== id),
            ),
            loadedZones,
            allErrors: collectIssues(loadedZones),
            expandedZones,
          }),
        true,
      );
      trackZoneDeleted(deleted.name);
    });
  };

  const filesChanged = (): void => changeList(() => undefined, true);

  return { isZoneIdUnique, updateZoneConfig, addZone, deleteZone, filesChanged };
}
