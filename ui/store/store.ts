// The project store: the open project's state and every operation that reads or writes the
// project folder.
//
// File work (open, create, save, add, delete, a look into the folder for a file name) runs
// through one queue, one step at a time, and each step reads the state as it is when the step
// runs and once more when it commits, so overlapping clicks and keystrokes cannot undo one
// another. Edits that need no file work apply at once; a renamed zone's file moves at Save.
//
// Readers get one frozen object per state: the state's fields, its issue counts and the
// operations. The counts are worked out here only, and again only when the issue list changed.
import { countIssues, type IssueCounts, type ValidationIssue } from '../model';
import type { NativeCommands } from '../native';
import { createStoreContext } from './context';
import { filenameFromName, sanitizeFilename } from './filenames';
import { projectOperations } from './open';
import { saveOperation } from './save';
import type { ProjectActions, ProjectState, ProjectStore, ProjectStoreApi } from './types';
import { viewOperations } from './view';
import { zoneFieldOperations } from './zoneFields';
import { zoneListOperations } from './zoneList';

const NO_ISSUES: IssueCounts = Object.freeze({ errors: 0, warnings: 0 });

export function createProjectStore(native: NativeCommands): ProjectStoreApi {
  let countedFor: ValidationIssue[] | null = null;
  let counts: IssueCounts = NO_ISSUES;
  const totalOf = (issues: ValidationIssue[]): IssueCounts => {
    if (issues !== countedFor) {
      countedFor = issues;
      counts = countIssues(issues);
    }
    return counts;
  };

  // The core makes the first object on first read, once the operations below are in place.
  let actions!: ProjectActions;
  const present = (state: ProjectState): ProjectStore =>
    Object.freeze({ ...state, totalErrors: totalOf(state.allErrors), ...actions });
  const context = createStoreContext(native, present);

  const project = projectOperations(context);
  const zoneList = zoneListOperations(context);
  const zoneFields = zoneFieldOperations(context);
  const view = viewOperations(context);
  const save = saveOperation(context, zoneList.filesChanged);
  // Listed one by one: this is the order in which readers find them.
  actions = {
    openProject: project.openProject,
    createProject: project.createProject,
    saveProject: save.saveProject,
    discardUnsavedFiles: save.discardUnsavedFiles,
    loadZones: project.loadZones,
    toggleZone: view.toggleZone,
    selectItem: view.selectItem,
    dismissError: view.dismissError,
    updateZoneData: zoneFields.updateZoneData,
    getZoneErrorCount: zoneFields.getZoneErrorCount,
    getZoneDevices: zoneFields.getZoneDevices,
    goToWelcome: project.goToWelcome,
    isZoneIdUnique: zoneList.isZoneIdUnique,
    updateZoneConfig: zoneList.updateZoneConfig,
    addZone: zoneList.addZone,
    deleteZone: zoneList.deleteZone,
    filenameFromName,
    sanitizeFilename,
    setShowErrorPanel: view.setShowErrorPanel,
    setLoadedZones: zoneFields.setLoadedZones,
    setAllErrors: zoneFields.setAllErrors,
    setHasUnsavedChanges: zoneFields.setHasUnsavedChanges,
  };

  const { core } = context;
  return {
    getState: core.getView,
    subscribe: core.subscribe,
  };
}
