// Save: the zone list, then every zone held in memory, one file after the other.
import { trackProjectSaved } from '../analytics';
import { stringifyJson } from '../model';
import { failureText } from '../native';
import type { StoreContext } from './context';
import { configPath, isSet, textOf, zonePath } from './shared';
import type { ProjectActions, ProjectState } from './types';

const SAVED_TOAST = '✅ Sauvegardé !';
const TOAST_MS = 3000;
const SAVE_FAILED = 'Erreur lors de la sauvegarde : ';

export function saveOperation(context: StoreContext): Pick<ProjectActions, 'saveProject'> {
  const { native, setState } = context;

  const saveProject = (): Promise<void> => {
    const own = context.session;
    return context.enqueue(async () => {
      if (context.session !== own) return;
      const { projectPath: folder, zonesConfig: config, loadedZones: zones } = context.state();
      if (folder === null || config === null) return;
      const editsAtStart = context.edits;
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
        if (context.session === own) {
          context.saveError = SAVE_FAILED + text;
          setState({ error: context.saveError });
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
    });
  };

  return { saveProject };
}
