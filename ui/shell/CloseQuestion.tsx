import { useId, useLayoutEffect, useRef } from 'react';
import type { KeyboardEvent, ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { tabbableIn } from './focus';

export interface CloseQuestionProps {
  /** A save is running: the answers wait for it. */
  busy: boolean;
  onSaveAndClose: () => void;
  onCloseWithoutSaving: () => void;
  onCancel: () => void;
}

/**
 * What to do with unsaved changes when the window is asked to close. Modal: focus moves into
 * it and stays there (Tab goes round its buttons), Escape cancels. Whoever shows it puts focus
 * back once it goes (the page behind it is inert until then).
 */
export function CloseQuestion({ busy, onSaveAndClose, onCloseWithoutSaving, onCancel }: CloseQuestionProps): ReactNode {
  const { t } = useTranslation();
  const titleId = useId();
  const textId = useId();
  const box = useRef<HTMLDivElement>(null);
  const saveButton = useRef<HTMLButtonElement>(null);

  useLayoutEffect(() => {
    saveButton.current?.focus();
  }, []);

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      if (!busy) onCancel();
      return;
    }
    if (e.key !== 'Tab' || !box.current) return;
    const stops = tabbableIn(box.current);
    if (stops.length === 0) return;
    const at = stops.indexOf(document.activeElement as HTMLElement);
    const next = e.shiftKey ? (at <= 0 ? stops.length - 1 : at - 1) : at === stops.length - 1 ? 0 : at + 1;
    e.preventDefault();
    stops[next]!.focus();
  };

  // While the save runs the buttons stay where they are (focus stays on them) but do nothing.
  const unlessBusy = (action: () => void) => () => {
    if (!busy) action();
  };

  return (
    <div className="modal-backdrop">
      <div
        ref={box}
        className="modal"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={textId}
        aria-busy={busy}
        onKeyDown={onKeyDown}
      >
        <h3 id={titleId} className="modal-title">
          {t('closeQuestion.title')}
        </h3>
        <p id={textId} className="modal-text">
          {t('closeQuestion.message')}
        </p>
        <div className="modal-actions">
          <button
            type="button"
            className="btn btn-danger"
            aria-disabled={busy}
            onClick={unlessBusy(onCloseWithoutSaving)}
          >
            {t('closeQuestion.closeWithoutSaving')}
          </button>
          <button type="button" className="btn btn-secondary" aria-disabled={busy} onClick={unlessBusy(onCancel)}>
            {t('closeQuestion.cancel')}
          </button>
          <button
            ref={saveButton}
            type="button"
            className="btn btn-primary"
            aria-disabled={busy}
            onClick={unlessBusy(onSaveAndClose)}
          >
            {t('closeQuestion.saveAndClose')}
          </button>
        </div>
      </div>
    </div>
  );
}
