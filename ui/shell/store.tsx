import { createContext, useContext, useSyncExternalStore } from 'react';
import type { ReactNode } from 'react';
import { countIssues } from '../model';
import type { IssueCounts, ValidationIssue } from '../model';
import { nativeCommands } from '../native';
import { createProjectStore } from '../store';
import type { ProjectStore as ProjectSnapshot, ProjectStoreApi } from '../store';

export type { ProjectSnapshot, ProjectStoreApi };

const ProjectStoreContext = createContext<ProjectStoreApi | null>(null);

export interface ProjectStoreProviderProps {
  store: ProjectStoreApi;
  children?: ReactNode;
}

export function ProjectStoreProvider({ store, children }: ProjectStoreProviderProps): ReactNode {
  return <ProjectStoreContext.Provider value={store}>{children}</ProjectStoreContext.Provider>;
}

let pageStore: ProjectStoreApi | null = null;

/** The page's one store over the native bridge, made on first use. */
export function getPageStore(): ProjectStoreApi {
  pageStore ??= createProjectStore(nativeCommands);
  return pageStore;
}

interface SnapshotSource {
  subscribe: (onChange: () => void) => () => void;
  getSnapshot: () => ProjectSnapshot;
}

const sources = new WeakMap<ProjectStoreApi, SnapshotSource>();

function sameFields(a: ProjectSnapshot, b: ProjectSnapshot): boolean {
  const keysA = Object.keys(a) as (keyof ProjectSnapshot)[];
  if (keysA.length !== Object.keys(b).length) return false;
  for (const key of keysA) {
    // Worked out afresh by some readers: compared through allErrors instead.
    if (key === 'totalErrors') continue;
    if (!Object.is(a[key], b[key])) return false;
  }
  return true;
}

/**
 * useSyncExternalStore needs the same object for the same state, or it renders forever; the
 * store may hand out a fresh object (and a fresh totalErrors) on every read, so reads are folded
 * onto the last snapshot while no field changed, and totalErrors follows allErrors only.
 */
function snapshotSource(store: ProjectStoreApi): SnapshotSource {
  let source = sources.get(store);
  if (source) return source;
  let last: ProjectSnapshot | null = null;
  let countedErrors: readonly ValidationIssue[] | null = null;
  let counts: IssueCounts = { errors: 0, warnings: 0 };
  source = {
    subscribe: (onChange) => store.subscribe(() => onChange()),
    getSnapshot: () => {
      const state = store.getState();
      if (last !== null && (last === state || sameFields(last, state))) return last;
      if (state.allErrors !== countedErrors) {
        countedErrors = state.allErrors;
        counts = countIssues(state.allErrors);
      }
      const given = state.totalErrors as IssueCounts | undefined;
      const agrees = given !== undefined && given.errors === counts.errors && given.warnings === counts.warnings;
      last = agrees ? state : { ...state, totalErrors: counts };
      return last;
    },
  };
  sources.set(store, source);
  return source;
}

export function useProjectStoreInstance(): ProjectStoreApi {
  return useContext(ProjectStoreContext) ?? getPageStore();
}

/** The current state with every operation; re-renders on each store change. */
export function useProjectStore(): ProjectSnapshot {
  const source = snapshotSource(useProjectStoreInstance());
  return useSyncExternalStore(source.subscribe, source.getSnapshot, source.getSnapshot);
}
