// The zone list: ids, names and file names of its entries, with the zone's file moved on disk
// when its file name changes, and zones added and deleted together with their files.
//
// An edit that moves no file applies at once; one that does queues behind the file work already
// waiting, and so does every later edit of that zone until its moves are done, to keep the order.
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
import type { ProjectActions } from './types';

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

export type ZoneListOperations = Pick<ProjectActions, 'isZoneIdUnique' | 'updateZoneConfig' | 'addZone' | 'deleteZone'>;

export function zoneListOperations(context: StoreContext): ZoneListOperations {
  const { native, zoneKeys, pendingMoves, setState, markEdited } = context;
  const { keyOf } = zoneKeys;

  const isZoneIdUnique = (id: number, excludeId: number): boolean => {
    const config = context.state().zonesConfig;
    if (config === null) return true;
    return !config.zones.some((e) => e.id === id && e.id !== excludeId);
  };

  /** Applies an entry edit to the latest list and loaded zones (steps without file work). */
  const commitEntryEdit = (zoneKey: number, key: string, value: unknown): void => {
    const state = context.state();
    const config = state.zonesConfig;
    if (config === null) return;
    const entry = zoneKeys.find(config, zoneKey);
    if (entry === undefined) return;
    let updated = withMember(entry, key, value);
    if (isFileKey(key)) updated = withMember(updated, 'filename', deriveFilename(key, value));
    zoneKeys.follow(updated, zoneKey);
    const zonesConfig = withMember(
      config,
      'zones',
      config.zones.map((e) => (e === entry ? updated : e)),
    );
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
      if (renamed) allErrors = collectIssues(loadedZones);
    }
    markEdited({ zonesConfig, loadedZones, allErrors, error: context.errorAfterEdit() });
  };

  /** An entry edit as a queued step: refusals, then the file's move, then the commit. */
  async function entryEditStep(zoneKey: number, key: string, value: unknown, own: number): Promise<void> {
    if (context.session !== own) return;
    const { zonesConfig: config, projectPath: folder } = context.state();
    if (config === null || folder === null) return;
    const entry = zoneKeys.find(config, zoneKey);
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
            if (context.session === own) setState({ error: MSG.fileTaken(target) });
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
          if (context.session === own) setState({ error: MSG.renameFailed + failureText(e) });
          return;
        }
        if (context.session !== own) return;
      }
    }
    commitEntryEdit(zoneKey, key, value);
  }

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
    const zoneKey = entry === undefined ? undefined : keyOf(entry);
    const needsMove = entry !== undefined && isFileKey(key) && deriveFilename(key, value) !== entry.filename;
    if (zoneKey !== undefined && (needsMove || pendingMoves.has(zoneKey))) {
      const own = context.session;
      pendingMoves.set(zoneKey, (pendingMoves.get(zoneKey) ?? 0) + 1);
      return context
        .enqueue(() => entryEditStep(zoneKey, key, value, own))
        .then(() => {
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
    const own = context.session;
    return context.enqueue(async () => {
      if (context.session !== own) return;
      const { zonesConfig: config, projectPath: folder } = context.state();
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
      const loadedZones = new Map(state.loadedZones).set(id, { config: entry, data, errors: [], isLoaded: true });
      markEdited({
        zonesConfig: withMember(latest, 'zones', [...latest.zones, entry]),
        loadedZones,
        error: context.errorAfterEdit(),
      });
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
      const shared = current.zones.some((e) => e !== entry && textOf(e.filename) === textOf(entry.filename));
      try {
        if (!shared && (await native.exists(zonePath(folder, entry.filename)))) {
          await native.remove(zonePath(folder, entry.filename));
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
      markEdited({
        zonesConfig: withMember(
          latest,
          'zones',
          latest.zones.filter((e) => e.id !== id),
        ),
        loadedZones,
        allErrors: collectIssues(loadedZones),
      });
      trackZoneDeleted(deleted.name);
    });
  };

  return { isZoneIdUnique, updateZoneConfig, addZone, deleteZone };
}
