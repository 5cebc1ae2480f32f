import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { WindowCommands } from '../native';
import type { ProjectStoreApi } from './store';

/** Unsaved changes are on screen: closing the window must ask first. */
export function mustAskBeforeClosing(state: { currentView: string; hasUnsavedChanges: boolean }): boolean {
  return state.currentView === 'editor' && state.hasUnsavedChanges;
}

// Nothing better can be done when the native side refuses: the window then closes unasked.
const ignore = () => undefined;

export interface CloseFlow {
  /** The question is shown. */
  asking: boolean;
  /** Its save is running. */
  saving: boolean;
  saveAndClose: () => void;
  closeWithoutSaving: () => void;
  cancel: () => void;
}

interface GuardState {
  /** What the native side was last told. */
  sent: boolean;
  /** Disarms sent and not yet answered: a request held back meanwhile was meant to close. */
  disarming: number;
}

function sendGuard(commands: WindowCommands, state: GuardState, armed: boolean): void {
  state.sent = armed;
  if (armed) {
    commands.setCloseGuard(true).catch(ignore);
    return;
  }
  state.disarming++;
  void commands
    .setCloseGuard(false)
    .catch(ignore)
    .finally(() => state.disarming--);
}

/**
 * The window's close guard, armed exactly while changes are unsaved (one command per change of
 * that, disarmed once the page's frame goes: an armed window with no one to ask would not
 * close), and the answer to each close request it holds back.
 */
export function useCloseGuard(commands: WindowCommands, store: ProjectStoreApi, armed: boolean): CloseFlow {
  const guard = useRef<GuardState>({ sent: false, disarming: 0 });
  const [asking, setAsking] = useState(false);
  const [saving, setSaving] = useState(false);
  const running = useRef(false);
  // Where focus was when the question came; null while it is not shown.
  const returnFocus = useRef<Element | null>(null);

  useEffect(() => {
    if (guard.current.sent !== armed) sendGuard(commands, guard.current, armed);
  }, [commands, armed]);
  useEffect(() => {
    const state = guard.current;
    return () => {
      if (state.sent) sendGuard(commands, state, false);
    };
  }, [commands]);

  useEffect(
    () =>
      commands.onCloseRequested(() => {
        if (mustAskBeforeClosing(store.getState())) {
          if (returnFocus.current === null) returnFocus.current = document.activeElement ?? document.body;
          setAsking(true);
        } else if (guard.current.disarming > 0) {
          commands.closeWindow().catch(ignore);
        }
        // Otherwise the guard was not armed by this page: not its request to answer.
      }),
    [commands, store],
  );

  // After the commit that takes the question away, once the page is no longer inert.
  useLayoutEffect(() => {
    if (asking) return;
    const target = returnFocus.current;
    returnFocus.current = null;
    if (target instanceof HTMLElement && target.isConnected) target.focus();
  }, [asking]);

  const saveAndClose = () => {
    if (running.current) return;
    running.current = true;
    setSaving(true);
    void (async () => {
      await store.getState().saveProject();
      // Closed only with everything on disk; a failed save leaves its error on screen.
      if (!mustAskBeforeClosing(store.getState())) await commands.closeWindow().catch(ignore);
      running.current = false;
      setSaving(false);
      setAsking(false);
    })();
  };

  return {
    asking,
    saving,
    saveAndClose,
    closeWithoutSaving: () => {
      void store
        .getState()
        .discardUnsavedFiles()
        .then(() => commands.closeWindow())
        .catch(() => setAsking(false));
    },
    cancel: () => setAsking(false),
  };
}
