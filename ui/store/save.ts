// Save: the zone list and every zone held in memory, one file after the other, with the files of
// renamed zones moved in an order that a stop at any moment cannot break:
//   1. each renamed zone's file is written under its new name (its data, or for a zone that did
//      not load, its former file's text), while the list on disk still names the former files;
//   2. the list;
//   3. every other zone held in memory;
//   4. the former files, which no list on disk names any more.
// So the list on disk, old or new, always names files that exist and hold their zone's data.
import { trackProjectSaved } from '../analytics';
import { stringifyJson, type LoadedZone, type ZonesConfig } from '../model';
import { failureText } from '../native';
import type { StoreContext } from './context';
import { configPath, isSet, textOf, zonePath } from './shared';
import type { ProjectActions, ProjectState } from './types';
import { isListed, RESERVED_FILENAME } from './zoneFiles';

const SAVED_TOAST = '✅ Sauvegardé !';
const TOAST_MS = 3000;
const SAVE_FAILED = 'Erreur lors de la sauvegarde : ';

interface Move {
  key: number;
  from: string;
  to: string;
  /** The zone's data in memory; absent for a zone whose file did not load. */
  zone: LoadedZone | undefined;
  /** False once the former file was found missing: there is nothing to remove. */
  fromExists: boolean;
}

const hasData = (zone: LoadedZone | undefined): zone is LoadedZone =>
  zone !== undefined && zone.isLoaded && isSet(zone.data);

/** `afterSave` runs once a save of the current project ended, done or failed: names may be free. */
export function saveOperation(
  context: StoreContext,
  afterSave: () => void,
): Pick<ProjectActions, 'saveProject' | 'discardUnsavedFiles'> {
  const { native, setState, files, zoneKeys } = context;

  /** The zones of the list whose file sits on disk under another name than their entry's. */
  function movesOf(config: ZonesConfig, zones: ReadonlyMap<number, LoadedZone>): Move[] {
    const byKey = new Map<number, LoadedZone>();
    for (const zone of zones.values()) byKey.set(zoneKeys.keyOf(zone.config), zone);
    const moves: Move[] = [];
    for (const entry of config.zones) {
      const key = zoneKeys.keyOf(entry);
      const to = textOf(entry.filename);
      const from = files.onDisk.get(key) ?? to;
      if (from !== to && to !== RESERVED_FILENAME)
        moves.push({ key, from, to, zone: byKey.get(key), fromExists: true });
    }
    return moves;
  }

  const saveProject = (): Promise<void> => {
    const own = context.session;
    return context.enqueue(async () => {
      if (context.session !== own) return;
      const { projectPath: folder, zonesConfig: config, loadedZones: zones } = context.state();
      if (folder === null || config === null) return;
      const editsAtStart = context.edits;
      const moves = movesOf(config, zones);
      const moved = new Set(moves.map((m) => m.key));
      let file = 'zones.config.json';
      try {
        for (const move of moves) {
          file = `${move.to}.json`;
          let text: string;
          if (hasData(move.zone)) text = stringifyJson(move.zone.data);
          else if (move.from !== RESERVED_FILENAME && (await native.exists(zonePath(folder, move.from)))) {
            text = await native.readTextFile(zonePath(folder, move.from));
          } else {
            move.fromExists = false;
            continue;
          }
          if (context.session === own) files.unlisted.set(move.to, move.key);
          await native.writeTextFile(zonePath(folder, move.to), text);
        }

        file = 'zones.config.json';
        await native.writeTextFile(configPath(folder), stringifyJson(config));
        // From here on the list on disk names the new files: the former ones are left over. (A
        // project left meanwhile has forgotten its files: the next one's are not these.)
        if (context.session === own) {
          for (const [name] of files.unlisted) {
            if (!isListed(config, name)) files.toRemove.add(name);
          }
          files.unlisted.clear();
          for (const key of [...files.added]) {
            if (zoneKeys.find(config, key) !== undefined) files.added.delete(key);
          }
          for (const move of moves) {
            if (files.onDisk.has(move.key)) files.onDisk.set(move.key, move.to);
            if (move.fromExists && move.from !== RESERVED_FILENAME && !isListed(config, move.from)) {
              files.toRemove.add(move.from);
            }
          }
        }

        for (const zone of zones.values()) {
          // A zone whose file failed to load is never written: its file stays as it was.
          if (!hasData(zone) || moved.has(zoneKeys.keyOf(zone.config))) continue;
          file = `${textOf(zone.config.filename)}.json`;
          await native.writeTextFile(zonePath(folder, zone.config.filename), stringifyJson(zone.data));
        }

        for (const name of [...files.toRemove]) {
          if (context.session !== own) break;
          // A file another entry lists is that zone's file too.
          if (isListed(config, name) || name === RESERVED_FILENAME) {
            files.toRemove.delete(name);
            continue;
          }
          file = `${name}.json`;
          if (await native.exists(zonePath(folder, name))) await native.remove(zonePath(folder, name));
          files.toRemove.delete(name);
        }
      } catch (e) {
        // A rejected native call is a text that names its path already; anything else (the
        // writer refusing the data, an exception) gets the name of the file it stopped on.
        const text = typeof e === 'string' ? e : `${file} : ${failureText(e)}`;
        if (context.session === own) {
          context.saveError = SAVE_FAILED + text;
          setState({ error: context.saveError });
          afterSave();
        }
        return;
      }
      if (context.session !== own) return;
      const state = context.state();
      // An edit made while the files were being written is not on disk yet: it stays unsaved.
      const unchanged = context.edits === editsAtStart && state.zonesConfig === config && state.loadedZones === zones;
      const patch: Partial<ProjectState> = { toast: SAVED_TOAST };
      if (unchanged) patch.hasUnsavedChanges = false;
      // The failure of an earlier save is over once a save went through; other errors stay.
      if (context.saveError !== null && state.error === context.saveError) patch.error = null;
      context.saveError = null;
      setState(patch);
      setTimeout(() => setState({ toast: null }), TOAST_MS);
      trackProjectSaved(config.zones.length);
      afterSave();
    });
  };

  /**
   * Closing without saving: the files this project wrote that no list on disk names (zones
   * added since the last save, copies a failed save left) go, so the folder is as last saved and
   * no leftover makes a later add or rename of the same name be refused. Queued: a save still
   * writing finishes first.
   */
  const discardUnsavedFiles = (): Promise<void> => {
    const own = context.session;
    return context.enqueue(async () => {
      const folder = context.state().projectPath;
      if (context.session !== own || folder === null) return;
      const names = new Set<string>([...files.toRemove, ...files.unlisted.keys()]);
      for (const key of files.added) {
        const name = files.onDisk.get(key);
        if (name !== undefined) names.add(name);
      }
      names.delete(RESERVED_FILENAME);
      for (const name of names) {
        try {
          if (await native.exists(zonePath(folder, name))) await native.remove(zonePath(folder, name));
        } catch {
          // The window closes anyway: a file left over holds no data the list on disk needs.
        }
        if (context.session !== own) return;
      }
      files.added.clear();
      files.unlisted.clear();
      files.toRemove.clear();
    });
  };

  return { saveProject, discardUnsavedFiles };
}
