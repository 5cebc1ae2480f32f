import { createContext, useContext, useSyncExternalStore } from 'react';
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
 * The current state with every operation; re-renders on each store change. The store hands out
 * the same object until its state changes, which is what useSyncExternalStore needs.
 */
export function useProjectStore(): ProjectSnapshot {
  const { subscribe, getState } = useProjectStoreInstance();
  return useSyncExternalStore(subscribe, getState, getState);
}
