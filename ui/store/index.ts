export { createProjectStore } from './store';
export { deviceOperations } from './deviceOperations';
export { filenameFromName, sanitizeFilename } from './filenames';
export type {
  AppView,
  LoadedZonesUpdate,
  ProjectActions,
  ProjectState,
  ProjectStore,
  ProjectStoreApi,
  ProjectStoreListener,
  SelectedItem,
  ZoneClash,
  ZoneItemType,
} from './types';
