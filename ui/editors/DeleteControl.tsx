import type { MouseEvent, ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

interface DeleteControlProps {
  open: boolean;
  onAsk: () => void;
  onConfirm: () => void;
  onCancel: () => void;
  /** Tooltip of the bin button (only some panels carry one). */
  title?: string | undefined;
  /** Source confirmations have no question text. */
  withText?: boolean;
}

// The confirmation replaces the bin button in place, with "No" last so that it lands under
// the pointer: the second click of a double click on the bin answers No, never Yes. A click
// that is itself the second of a double click never confirms either.
const isRepeatClick = (e: MouseEvent): boolean => e.detail > 1;

export function DeleteButton({ title, onAsk }: { title?: string | undefined; onAsk: () => void }): ReactNode {
  return (
    <button type="button" className="btn btn-small btn-danger" title={title} onClick={onAsk}>
      🗑️
    </button>
  );
}

export function DeleteControl({
  open,
  onAsk,
  onConfirm,
  onCancel,
  title,
  withText = true,
}: DeleteControlProps): ReactNode {
  const { t } = useTranslation();
  if (!open) return <DeleteButton title={title} onAsk={onAsk} />;
  return (
    <div className="delete-confirm">
      {withText ? <span className="delete-confirm-text">{t('common.deleteConfirm')}</span> : null}
      <button
        type="button"
        className="btn btn-small btn-danger"
        onClick={(e) => {
          if (!isRepeatClick(e)) onConfirm();
        }}
      >
        {t('common.yes')}
      </button>
      <button type="button" className="btn btn-small btn-secondary" onClick={onCancel}>
        {t('common.no')}
      </button>
    </div>
  );
}

/**
 * The confirmation of a delete that removes a file: it spells out what goes, so it stands at
 * the foot of its card instead of replacing the bin in place. The card hides its bin while it
 * is open; a repeat click never confirms here either.
 */
export function DeleteWarning({
  question,
  children,
  cancelLabel,
  confirmLabel,
  onCancel,
  onConfirm,
}: {
  question: string;
  children: ReactNode;
  cancelLabel: string;
  confirmLabel: string;
  onCancel: () => void;
  onConfirm: () => void;
}): ReactNode {
  return (
    <div className="delete-warning" role="alertdialog" aria-label={question}>
      <p className="delete-warning-title">{question}</p>
      <p className="delete-warning-text">{children}</p>
      <div className="delete-warning-actions">
        <button type="button" className="btn btn-secondary" onClick={onCancel}>
          {cancelLabel}
        </button>
        <button
          type="button"
          className="btn btn-danger"
          onClick={(e) => {
            if (!isRepeatClick(e)) onConfirm();
          }}
        >
          {confirmLabel}
        </button>
      </div>
    </div>
  );
}
