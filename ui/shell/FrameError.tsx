import { memo } from 'react';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { displayText } from '../shared';

export interface FrameErrorProps {
  error: string;
  onDismiss: () => void;
}

/**
 * The store's error above every panel that does not show it itself: a save started from a
 * device panel must not fail out of sight.
 */
export const FrameError = memo(function FrameError({ error, onDismiss }: FrameErrorProps): ReactNode {
  const { t } = useTranslation();
  const label = t('common.dismissError');
  return (
    <div className="frame-error" role="alert">
      <p>{`⚠️ ${displayText(error)}`}</p>
      <button
        type="button"
        className="btn btn-small btn-secondary"
        aria-label={label}
        title={label}
        onClick={onDismiss}
      >
        ✕
      </button>
    </div>
  );
});
