import type { DeviceKind, IssueCounts, LoadedZone, ValidationIssue, ZoneDevices, ZonesConfig } from '../model';

export type AppView = 'welcome' | 'editor';

/** What the tree selects in a zone: the zone itself or one device kind's panel. */
export type ZoneItemType = 'zone' | DeviceKind;

export type SelectedItem = { type: 'zones-config' } | { type: ZoneItemType; zoneId: number };

/**
 * What a zone's fields were given but the store could not take yet, because another zone (or a
 * file in the folder) holds it: the typed id, the file name its name leads to. Each part stands
 * until it is free, and then the store takes it.
 */
export interface ZoneClash {
  readonly id?: number;
  readonly filename?: string;
}

/**
 * The twelve fields of the open project. Never change them in place: each change replaces the
 * value (a new map, set or list), which is how the views notice it.
 */
export interface ProjectState {
  currentView: AppView;
  projectPath: string | null;
  zonesConfig: ZonesConfig | null;
  loadedZones: Map<number, LoadedZone>;
  allErrors: ValidationIssue[];
  expandedZones: Set<number>;
  selectedItem: SelectedItem | null;
  error: string | null;
  toast: string | null;
  showErrorPanel: boolean;
  hasUnsavedChanges: boolean;
  /** Standing clashes, by the zone's current id. */
  zoneClashes: ReadonlyMap<number, ZoneClash>;
}

export type LoadedZonesUpdate =
  Map<number, LoadedZone> | ((latest: Map<number, LoadedZone>) => Map<number, LoadedZone>);

/**
 * What the views get. Asynchronous operations resolve (never reject) once their last native
 * command has answered and their changes are made; failures show in `error` only.
 */
export interface ProjectActions {
  openProject(): Promise<void>;
  createProject(): Promise<void>;
  saveProject(): Promise<void>;
  /** Before the window closes unsaved: removes the files no list on disk names (see save.ts). */
  discardUnsavedFiles(): Promise<void>;
  loadZones(folder: string, zonesConfig: ZonesConfig): Promise<void>;
  toggleZone(zoneId: number): void;
  selectItem(item: SelectedItem | null): void;
  /** Takes the standing error away (the user closed its message). */
  dismissError(): void;
  updateZoneData(zoneId: number, key: string, value: unknown): void;
  getZoneErrorCount(zoneId: number): IssueCounts;
  getZoneDevices(zoneId: number): ZoneDevices | null;
  goToWelcome(): void;
  isZoneIdUnique(id: number, excludeId: number): boolean;
  updateZoneConfig(zoneId: number, key: string, value: unknown): Promise<void>;
  addZone(name: string, icon: string): Promise<void>;
  deleteZone(zoneId: number): Promise<void>;
  filenameFromName(name: string): string;
  sanitizeFilename(filename: string): string;
  setShowErrorPanel(value: boolean): void;
  setLoadedZones(update: LoadedZonesUpdate): void;
  setAllErrors(issues: ValidationIssue[]): void;
  setHasUnsavedChanges(value: boolean): void;
}

export type ProjectStore = Readonly<ProjectState> & { readonly totalErrors: IssueCounts } & ProjectActions;

export type ProjectStoreListener = (next: ProjectStore, previous: ProjectStore) => void;

/** Both functions may be called on their own, without the object (the views' adapter does). */
export interface ProjectStoreApi {
  /** The same object until the state changes. */
  getState(): ProjectStore;
  /** Called after every change; equal states notify no one. Returns the unsubscribe function. */
  subscribe(listener: ProjectStoreListener): () => void;
}
