// What the groups of operations share: the state core, the file-work queue, zone identity, and
// the counters by which a queued step learns whether the project or its content moved on while
// it waited.
import type { NativeCommands } from '../native';
import { createStateCore, type StateCore } from './core';
import { createWorkQueue, type WorkStep } from './queue';
import type { ProjectState, ProjectStore, ZoneClash } from './types';
import { createZoneFiles, type ZoneFiles } from './zoneFiles';
import { createZoneKeys, type ZoneKeys } from './zoneKeys';

export const DONE: Promise<void> = Promise.resolve();

export function initialState(): ProjectState {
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
    zoneClashes: new Map(),
  };
}

/**
 * The file name a zone is to take and has not taken yet: the one its name leads to, or one typed
 * in its file name field (`typed`).
 */
export interface FileIntent {
  readonly typed?: string;
}

export interface StoreContext {
  readonly native: NativeCommands;
  readonly core: StateCore<ProjectState, ProjectStore>;
  readonly zoneKeys: ZoneKeys;
  /** Where the zones' files sit on disk, which Save changes. */
  readonly files: ZoneFiles;
  /** Standing clashes by zone key; `zoneClashes` shows them by id. */
  readonly clashes: Map<number, ZoneClash>;
  /** File names not yet settled, by zone key. */
  readonly intents: Map<number, FileIntent>;
  /** Bumped by every change of the project's content, so a save knows whether the user edited while it was writing. */
  edits: number;
  /** Bumped when a project is left or another one is set up: what a former session's step still finishes is dropped. */
  session: number;
  /**
   * The text of the last failed save, while it may still stand in `error`: the next successful
   * save takes it away, and zone-list edits, which clear other errors, leave it standing, since
   * the project is still not on disk.
   */
  saveError: string | null;
  state(): ProjectState;
  setState(patch: Partial<ProjectState>): void;
  enqueue(step: WorkStep): Promise<void>;
  /** A change of the project's content: it is unsaved from now on. */
  markEdited(patch: Partial<ProjectState>): void;
  /** What `error` becomes after a zone-list edit: only a save's failure stays. */
  errorAfterEdit(): string | null;
  /** Drops what the store knows of the former project's files and clashes. */
  forgetProject(): void;
}

export function createStoreContext(
  native: NativeCommands,
  present: (state: ProjectState) => ProjectStore,
): StoreContext {
  const core = createStateCore(initialState(), present);
  const queue = createWorkQueue();
  const context: StoreContext = {
    native,
    core,
    zoneKeys: createZoneKeys(),
    files: createZoneFiles(),
    clashes: new Map(),
    intents: new Map(),
    edits: 0,
    session: 0,
    saveError: null,
    state: core.getState,
    setState: core.setState,
    enqueue: queue.enqueue,
    markEdited(patch) {
      context.edits++;
      core.setState({ ...patch, hasUnsavedChanges: true });
    },
    errorAfterEdit() {
      const { error } = core.getState();
      return error !== null && error === context.saveError ? error : null;
    },
    forgetProject() {
      context.files.forget();
      context.clashes.clear();
      context.intents.clear();
    },
  };
  return context;
}
