import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { WindowCommands } from '../native';
import type { ProjectStoreApi } from './store';

/** Unsaved changes are on screen: closing the window must ask first. */
export function mustAskBeforeClosing(state: { currentView: string; hasUnsavedChanges: boolean }): boolean {
  return state.currentView === 'editor' && state.hasUnsavedChanges;
}

// Nothing better can be done when the native side refuses: the window then closes unasked.
const ignore = () => undefined;

/**
 * Keeps the window's close guard armed exactly while `armed`, one command per change of it,
 * and disarmed once the page's frame goes: an armed window with no one to ask would not close.
 */
export function useCloseGuard(commands: WindowCommands, armed: boolean): void {
  const sent = useRef(false);
  useEffect(() => {
    if (sent.current === armed) return;
    sent.current = armed;
    commands.setCloseGuard(armed).catch(ignore);
  }, [commands, armed]);
  useEffect(
    () => () => {
      if (!sent.current) return;
      sent.current = false;
      commands.setCloseGuard(false).catch(ignore);
    },
    [commands],
  );
}

export interface CloseFlow {
  /** The question is shown. */
  asking: boolean;
  /** Its save is running. */
  saving: boolean;
  saveAndClose: () => void;
  closeWithoutSaving: () => void;
  cancel: () => void;
}

/**
 * The answer to a close request the guard held back: the question while changes are unsaved,
 * else (the guard was being disarmed as the request came) the window closes at once.
 */
export function useCloseRequests(commands: WindowCommands, store: ProjectStoreApi): CloseFlow {
  const [asking, setAsking] = useState(false);
  const [saving, setSaving] = useState(false);
  const running = useRef(false);
  // Where focus was when the question came; null while it is not shown.
  const returnFocus = useRef<Element | null>(null);

  useEffect(
    () =>
      commands.onCloseRequested(() => {
        if (!mustAskBeforeClosing(store.getState())) {
          commands.closeWindow().catch(ignore);
          return;
        }
        returnFocus.current ??= document.activeElement ?? document.body;
        setAsking(true);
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
      commands.closeWindow().catch(() => setAsking(false));
    },
    cancel: () => setAsking(false),
  };
}
