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

export function DeleteControl({
  open,
  onAsk,
  onConfirm,
  onCancel,
  title,
  withText = true,
}: DeleteControlProps): ReactNode {
  const { t } = useTranslation();
  if (!open) {
    return (
      <button type="button" className="btn btn-small btn-danger" title={title} onClick={onAsk}>
        🗑️
      </button>
    );
  }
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
