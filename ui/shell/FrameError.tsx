import { memo, useLayoutEffect, useRef } from 'react';
import type { FocusEvent, ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { displayText } from '../shared';
import { canTakeFocus, focusInMainPanel } from './focus';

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
  const box = useRef<HTMLDivElement>(null);
  // Where focus was before it came into the message, to go back there once the message goes.
  const before = useRef<HTMLElement | null>(null);

  const onFocus = (e: FocusEvent<HTMLDivElement>) => {
    const from = e.relatedTarget;
    if (from instanceof HTMLElement && !e.currentTarget.contains(from)) before.current = from;
  };

  // Runs while the message is still in the document, whatever takes it away (its button, a
  // save that went through): focus left inside would fall to the page body.
  useLayoutEffect(() => {
    const node = box.current;
    return () => {
      if (!node?.contains(document.activeElement)) return;
      const main = node.closest<HTMLElement>('.main-panel');
      const target = before.current;
      before.current = null;
      if (target?.isConnected && !node.contains(target) && canTakeFocus(target)) target.focus();
      else if (main) focusInMainPanel(main, node);
    };
  }, []);

  return (
    <div className="frame-error" role="alert" ref={box} onFocus={onFocus}>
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
