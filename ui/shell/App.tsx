import { useEffect, useLayoutEffect, useRef } from 'react';
import type { ReactNode } from 'react';
import { trackStartup } from '../analytics';
import { getPanelTitle, renderPanel, useVideoSections } from '../editors';
import type { DeviceMutations, IssueCounts, ZoneData, ZoneDevices } from '../model';
import { windowCommands as pageWindowCommands } from '../native';
import type { WindowCommands } from '../native';
import { useRenderCount } from '../shared';
import { deviceOperations } from '../store';
import { CloseQuestion } from './CloseQuestion';
import { mustAskBeforeClosing, useCloseGuard } from './closeGuard';
import { ErrorPanel } from './ErrorPanel';
import { FrameError } from './FrameError';
import { MainHeader } from './MainHeader';
import { Sidebar } from './Sidebar';
import { useProjectStore, useProjectStoreInstance } from './store';
import type { ProjectStoreApi } from './store';
import type { SelectedItem } from './types';
import { WelcomeScreen } from './WelcomeScreen';

// Once per page load: StrictMode runs mount effects twice, and App may mount again in tests.
let startupTracked = false;

interface StableOperations {
  toggleZone: (zoneId: number) => void;
  selectItem: (item: SelectedItem) => void;
  getZoneErrorCount: (zoneId: number) => IssueCounts;
  getZoneDevices: (zoneId: number) => ZoneDevices | null;
  updateZoneData: (zoneId: number, key: keyof ZoneData & string, value: unknown) => void;
  toggleErrorPanel: () => void;
  closeErrorPanel: () => void;
  dismissError: () => void;
  device: DeviceMutations;
}

const stableCache = new WeakMap<ProjectStoreApi, StableOperations>();

/**
 * Operations that keep their identity for the life of the store and always act on its latest
 * state, so memoised rows and cards are not drawn again just because the state moved on.
 */
function stableOperations(store: ProjectStoreApi): StableOperations {
  let ops = stableCache.get(store);
  if (ops) return ops;
  const state = () => store.getState();
  ops = {
    toggleZone: (zoneId) => state().toggleZone(zoneId),
    selectItem: (item) => state().selectItem(item),
    getZoneErrorCount: (zoneId) => state().getZoneErrorCount(zoneId),
    getZoneDevices: (zoneId) => state().getZoneDevices(zoneId),
    updateZoneData: (zoneId, key, value) => state().updateZoneData(zoneId, key, value),
    toggleErrorPanel: () => state().setShowErrorPanel(!state().showErrorPanel),
    closeErrorPanel: () => state().setShowErrorPanel(false),
    dismissError: () => state().dismissError(),
    device: deviceOperations(store),
  };
  stableCache.set(store, ops);
  return ops;
}

function selectionKey(item: SelectedItem | null): string {
  if (item === null) return '';
  return 'zoneId' in item ? `${item.type}:${item.zoneId}` : item.type;
}

export interface AppProps {
  /** The page's window; tests give the fake one. */
  windowCommands?: WindowCommands;
}

export function App({ windowCommands = pageWindowCommands }: AppProps): ReactNode {
  useRenderCount('frame');
  const store = useProjectStoreInstance();
  const state = useProjectStore();
  const ops = stableOperations(store);
  const closing = useCloseGuard(windowCommands, store, mustAskBeforeClosing(state));
  const badgeButtonRef = useRef<HTMLButtonElement>(null);
  const mainContentRef = useRef<HTMLDivElement>(null);
  const videoSections = useVideoSections(state.currentView === 'welcome' ? undefined : state.selectedItem?.type);

  // The panels share one scroll box: a newly selected panel starts at its top, before it is painted.
  const panelKey = selectionKey(state.selectedItem);
  useLayoutEffect(() => {
    if (mainContentRef.current) mainContentRef.current.scrollTop = 0;
  }, [panelKey]);

  useEffect(() => {
    if (startupTracked) return;
    startupTracked = true;
    trackStartup();
  }, []);

  if (state.currentView === 'welcome') {
    return <WelcomeScreen onOpenProject={state.openProject} onNewProject={state.createProject} error={state.error} />;
  }

  const closeErrorPanel = () => {
    ops.closeErrorPanel();
    // The close button goes away with the panel; the badge button reopens it.
    badgeButtonRef.current?.focus();
  };

  return (
    <>
      {/* Inert behind the close question: it is the only thing to answer. */}
      <div className="app" inert={closing.asking}>
        <Sidebar
          zonesConfig={state.zonesConfig}
          loadedZones={state.loadedZones}
          expandedZones={state.expandedZones}
          selectedItem={state.selectedItem}
          totalErrors={state.totalErrors}
          onToggleZone={ops.toggleZone}
          onSelectItem={ops.selectItem}
          onToggleErrorPanel={ops.toggleErrorPanel}
          getZoneErrorCount={ops.getZoneErrorCount}
          getZoneDevices={ops.getZoneDevices}
          badgeButtonRef={badgeButtonRef}
        />
        <main className="main-panel">
          <MainHeader
            panelTitle={getPanelTitle(state.selectedItem, state.loadedZones)}
            projectPath={state.projectPath}
            hasUnsavedChanges={state.hasUnsavedChanges}
            onGoHome={state.goToWelcome}
            onSave={state.saveProject}
          />
          {/* The zone list shows the error in its own card. */}
          {state.error && state.selectedItem?.type !== 'zones-config' ? (
            <FrameError error={state.error} onDismiss={ops.dismissError} />
          ) : null}
          <div className="main-content" ref={mainContentRef}>
            {renderPanel(
              state.selectedItem,
              state.loadedZones,
              state.zonesConfig,
              ops.updateZoneData,
              {
                updateZoneConfig: state.updateZoneConfig,
                addZone: state.addZone,
                deleteZone: state.deleteZone,
                error: state.error,
                zoneClashes: state.zoneClashes,
              },
              ops.device,
              videoSections,
            )}
          </div>
        </main>
        {state.showErrorPanel && state.allErrors.length > 0 ? (
          <ErrorPanel errors={state.allErrors} onClose={closeErrorPanel} />
        ) : null}
        {state.toast ? (
          <div className="toast" role="status">
            {state.toast}
          </div>
        ) : null}
      </div>
      {closing.asking ? (
        <CloseQuestion
          busy={closing.saving}
          onSaveAndClose={closing.saveAndClose}
          onCloseWithoutSaving={closing.closeWithoutSaving}
          onCancel={closing.cancel}
        />
      ) : null}
    </>
  );
}
