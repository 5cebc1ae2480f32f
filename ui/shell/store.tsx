import { createContext, useCallback, useContext, useSyncExternalStore } from 'react';
import type { ReactNode } from 'react';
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

export function useProjectStoreInstance(): ProjectStoreApi {
  return useContext(ProjectStoreContext) ?? getPageStore();
}

/**
 * What `select` picks from the current state (a field, an operation, or a string, number or
 * boolean worked out from fields): the calling view draws again only when that changes, so a
 * keystroke reaches only the views that read what it changed. `select` must give the same value
 * for the same state, and should keep its identity (a function at module level).
 */
export function useProjectStore<T>(select: (state: ProjectSnapshot) => T): T {
  const { subscribe, getState } = useProjectStoreInstance();
  const read = useCallback(() => select(getState()), [select, getState]);
  return useSyncExternalStore(subscribe, read, read);
}
