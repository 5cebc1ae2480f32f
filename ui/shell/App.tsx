import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef } from 'react';
import type { ReactNode, RefObject } from 'react';
import { trackStartup } from '../analytics';
import { getPanelTitle, renderPanel, useVideoSections } from '../editors';
import type { ZoneListOperations } from '../editors';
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
import type { ProjectSnapshot } from './store';
import type { SelectedItem } from './types';
import { WelcomeScreen } from './WelcomeScreen';

// Once per page load: StrictMode runs mount effects twice, and App may mount again in tests.
let startupTracked = false;

// The views below read the store through these: each draws again only when what it picks
// changes. The operations are the store's own and keep their identity for its whole life.
const isWelcome = (s: ProjectSnapshot) => s.currentView === 'welcome';
const error = (s: ProjectSnapshot) => s.error;
const openProject = (s: ProjectSnapshot) => s.openProject;
const createProject = (s: ProjectSnapshot) => s.createProject;
const zonesConfig = (s: ProjectSnapshot) => s.zonesConfig;
const loadedZones = (s: ProjectSnapshot) => s.loadedZones;
const expandedZones = (s: ProjectSnapshot) => s.expandedZones;
const selectedItem = (s: ProjectSnapshot) => s.selectedItem;
const totalErrors = (s: ProjectSnapshot) => s.totalErrors;
const toggleZone = (s: ProjectSnapshot) => s.toggleZone;
const selectItem = (s: ProjectSnapshot) => s.selectItem;
const getZoneErrorCount = (s: ProjectSnapshot) => s.getZoneErrorCount;
const getZoneDevices = (s: ProjectSnapshot) => s.getZoneDevices;
const panelTitle = (s: ProjectSnapshot) => getPanelTitle(s.selectedItem, s.loadedZones);
const projectPath = (s: ProjectSnapshot) => s.projectPath;
const hasUnsavedChanges = (s: ProjectSnapshot) => s.hasUnsavedChanges;
const goToWelcome = (s: ProjectSnapshot) => s.goToWelcome;
const saveProject = (s: ProjectSnapshot) => s.saveProject;
const dismissError = (s: ProjectSnapshot) => s.dismissError;
const showsOwnError = (s: ProjectSnapshot) => s.selectedItem?.type === 'zones-config';
const updateZoneData = (s: ProjectSnapshot) => s.updateZoneData;
const updateZoneConfig = (s: ProjectSnapshot) => s.updateZoneConfig;
const addZone = (s: ProjectSnapshot) => s.addZone;
const deleteZone = (s: ProjectSnapshot) => s.deleteZone;
const zoneClashes = (s: ProjectSnapshot) => s.zoneClashes;
const issuePanelShown = (s: ProjectSnapshot) => s.showErrorPanel && s.allErrors.length > 0;
const allErrors = (s: ProjectSnapshot) => s.allErrors;
const toast = (s: ProjectSnapshot) => s.toast;

function selectionKey(item: SelectedItem | null): string {
  if (item === null) return '';
  return 'zoneId' in item ? `${item.type}:${item.zoneId}` : item.type;
}

function Welcome(): ReactNode {
  return (
    <WelcomeScreen
      onOpenProject={useProjectStore(openProject)}
      onNewProject={useProjectStore(createProject)}
      error={useProjectStore(error)}
    />
  );
}

type BadgeRef = RefObject<HTMLButtonElement | null>;

const SidebarView = memo(function SidebarView({ badgeButtonRef }: { badgeButtonRef: BadgeRef }): ReactNode {
  const store = useProjectStoreInstance();
  const toggleErrorPanel = useCallback(() => {
    const state = store.getState();
    state.setShowErrorPanel(!state.showErrorPanel);
  }, [store]);
  return (
    <Sidebar
      zonesConfig={useProjectStore(zonesConfig)}
      loadedZones={useProjectStore(loadedZones)}
      expandedZones={useProjectStore(expandedZones)}
      selectedItem={useProjectStore(selectedItem)}
      totalErrors={useProjectStore(totalErrors)}
      onToggleZone={useProjectStore(toggleZone)}
      onSelectItem={useProjectStore(selectItem)}
      onToggleErrorPanel={toggleErrorPanel}
      getZoneErrorCount={useProjectStore(getZoneErrorCount)}
      getZoneDevices={useProjectStore(getZoneDevices)}
      badgeButtonRef={badgeButtonRef}
    />
  );
});

const HeaderView = memo(function HeaderView(): ReactNode {
  return (
    <MainHeader
      panelTitle={useProjectStore(panelTitle)}
      projectPath={useProjectStore(projectPath)}
      hasUnsavedChanges={useProjectStore(hasUnsavedChanges)}
      onGoHome={useProjectStore(goToWelcome)}
      onSave={useProjectStore(saveProject)}
    />
  );
});

const FrameErrorView = memo(function FrameErrorView(): ReactNode {
  const text = useProjectStore(error);
  const onDismiss = useProjectStore(dismissError);
  // The zone list shows the error in its own card.
  const elsewhere = useProjectStore(showsOwnError);
  return text && !elsewhere ? <FrameError error={text} onDismiss={onDismiss} /> : null;
});

/** The main panel for the selection, in the panels' one scroll box. */
const PanelView = memo(function PanelView(): ReactNode {
  useRenderCount('panel');
  const store = useProjectStoreInstance();
  const selection = useProjectStore(selectedItem);
  const zones = useProjectStore(loadedZones);
  const config = useProjectStore(zonesConfig);
  const onUpdateZoneData = useProjectStore(updateZoneData);
  const onUpdateZoneConfig = useProjectStore(updateZoneConfig);
  const onAddZone = useProjectStore(addZone);
  const onDeleteZone = useProjectStore(deleteZone);
  const text = useProjectStore(error);
  const clashes = useProjectStore(zoneClashes);
  const zoneList = useMemo(
    (): ZoneListOperations => ({
      updateZoneConfig: onUpdateZoneConfig,
      addZone: onAddZone,
      deleteZone: onDeleteZone,
      error: text,
      zoneClashes: clashes,
    }),
    [onUpdateZoneConfig, onAddZone, onDeleteZone, text, clashes],
  );
  const videoSections = useVideoSections(selection?.type);
  const mainContentRef = useRef<HTMLDivElement>(null);

  // A newly selected panel starts at its top, before it is painted.
  const panelKey = selectionKey(selection);
  useLayoutEffect(() => {
    if (mainContentRef.current) mainContentRef.current.scrollTop = 0;
  }, [panelKey]);

  return (
    <div className="main-content" ref={mainContentRef}>
      {renderPanel(selection, zones, config, onUpdateZoneData, zoneList, deviceOperations(store), videoSections)}
    </div>
  );
});

const IssuePanelView = memo(function IssuePanelView({ badgeButtonRef }: { badgeButtonRef: BadgeRef }): ReactNode {
  const store = useProjectStoreInstance();
  const shown = useProjectStore(issuePanelShown);
  const errors = useProjectStore(allErrors);
  const close = useCallback(() => {
    store.getState().setShowErrorPanel(false);
    // The close button goes away with the panel; the badge button reopens it.
    badgeButtonRef.current?.focus();
  }, [store, badgeButtonRef]);
  return shown ? <ErrorPanel errors={errors} onClose={close} /> : null;
});

const Toast = memo(function Toast(): ReactNode {
  const text = useProjectStore(toast);
  return text ? (
    <div className="toast" role="status">
      {text}
    </div>
  ) : null;
});

export interface AppProps {
  /** The page's window; tests give the fake one. */
  windowCommands?: WindowCommands;
}

export function App({ windowCommands = pageWindowCommands }: AppProps): ReactNode {
  useRenderCount('frame');
  const store = useProjectStoreInstance();
  const welcome = useProjectStore(isWelcome);
  const closing = useCloseGuard(windowCommands, store, useProjectStore(mustAskBeforeClosing));
  const badgeButtonRef = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    if (startupTracked) return;
    startupTracked = true;
    trackStartup();
  }, []);

  if (welcome) return <Welcome />;

  return (
    <>
      {/* Inert behind the close question: it is the only thing to answer. */}
      <div className="app" inert={closing.asking}>
        <SidebarView badgeButtonRef={badgeButtonRef} />
        <main className="main-panel">
          <HeaderView />
          <FrameErrorView />
          <PanelView />
        </main>
        <IssuePanelView badgeButtonRef={badgeButtonRef} />
        <Toast />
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
