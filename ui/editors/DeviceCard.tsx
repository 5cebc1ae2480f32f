// The card pattern shared by the device panels: header with title and delete control, body,
// and the card's issue lines. Cards are memoised: a keystroke re-renders only the card whose
// record or issues changed, and handlers read the latest operations through a ref.

import { memo, useCallback, useId, useMemo, useState } from 'react';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { ValidationIssue } from './modelTypes';
import { DeleteControl } from './DeleteControl';
import { sameButHandler, useLatestCallback, useStableIssues, useStableKeys } from './hooks';
import { fieldText } from './shape';
import { useCardWindow, useRenderCount } from '../shared';
import type { CardWindow } from '../shared';

export interface CardControl {
  ask: (key: string) => void;
  cancel: () => void;
  confirm: (index: number) => void;
}

export interface DeviceCardProps {
  itemKey: string;
  index: number;
  title: string;
  issues: readonly ValidationIssue[];
  confirming: boolean;
  control: CardControl;
  deleteTooltip?: string | undefined;
  children: ReactNode;
}

export function DeviceCardFrame({
  itemKey,
  index,
  title,
  issues,
  confirming,
  control,
  deleteTooltip,
  children,
}: DeviceCardProps): ReactNode {
  return (
    <div
      className={issues.length > 0 ? 'card card-has-error' : 'card'}
      data-testid="device-card"
      data-window-key={itemKey}
    >
      <div className="card-header">
        <span className="card-title">{title}</span>
        <DeleteControl
          open={confirming}
          title={deleteTooltip}
          onAsk={() => control.ask(itemKey)}
          onCancel={control.cancel}
          onConfirm={() => control.confirm(index)}
        />
      </div>
      {children}
      {issues.length > 0 ? <IssueLines issues={issues} /> : null}
    </div>
  );
}

export const IssueLines = memo(function IssueLines({ issues }: { issues: readonly ValidationIssue[] }): ReactNode {
  useRenderCount('issue lines');
  return (
    <div className="card-errors">
      {issues.map((issue, i) => (
        <p key={i} className="error-text">
          {/* The glyph is a text node of its own: with its variation selector it sends the whole
              run it is in down the engine's slow text path, about twice the layout of the line. */}
          {'⚠️'}
          {` ${fieldText(issue.field)}: ${fieldText(issue.message)}`}
        </p>
      ))}
    </div>
  );
});

/** A captioned text field whose every change is sent untrimmed. */
export function TextField({
  caption,
  value,
  placeholder,
  onChange,
  hint,
  suffix,
  note,
  onFocus,
  onLeave,
  autoFocus,
  readOnly,
}: {
  caption: string;
  value: unknown;
  placeholder?: string | undefined;
  onChange?: ((text: string) => void) | undefined;
  /** Shown after the caption, in the caption's lighter style. */
  hint?: string | undefined;
  /** Fixed text right of the field: the extension a typed file name gets. */
  suffix?: string | undefined;
  /** A line of help below the field. */
  note?: string | undefined;
  onFocus?: (() => void) | undefined;
  /** For a field that commits when left: Enter leaves it too. */
  onLeave?: (() => void) | undefined;
  autoFocus?: boolean | undefined;
  readOnly?: boolean | undefined;
}): ReactNode {
  useRenderCount('text field');
  const id = useId();
  const input = (
    <input
      id={id}
      type="text"
      className={readOnly ? 'form-input form-input-readonly' : 'form-input'}
      value={fieldText(value)}
      placeholder={placeholder}
      readOnly={readOnly}
      autoFocus={autoFocus}
      onChange={onChange && ((e) => onChange(e.currentTarget.value))}
      onFocus={onFocus}
      onBlur={onLeave}
      onKeyDown={
        onLeave &&
        ((e) => {
          if (e.key === 'Enter') e.currentTarget.blur();
        })
      }
    />
  );
  return (
    <div className="form-group">
      <label className="form-label" htmlFor={id}>
        {caption}
        {hint === undefined ? null : (
          <>
            {' '}
            <span className="label-hint">{hint}</span>
          </>
        )}
      </label>
      {suffix === undefined ? (
        input
      ) : (
        <div className="filename-input-group">
          {input}
          <span className="filename-extension">{suffix}</span>
        </div>
      )}
      {note === undefined ? null : <p className="form-hint">{note}</p>}
    </div>
  );
}

export function CheckboxField({
  caption,
  checked,
  onChange,
}: {
  caption: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
}): ReactNode {
  useRenderCount('checkbox field');
  return (
    <div className="form-group form-group-inline">
      <label className="checkbox-label">
        <input type="checkbox" checked={checked} onChange={(e) => onChange(e.currentTarget.checked)} />
        {caption}
      </label>
    </div>
  );
}

/** Fields for card bodies whose handlers read only refs and fixed values. */
export const CardTextField = memo(TextField, sameButHandler);
export const CardCheckboxField = memo(CheckboxField, sameButHandler);

export function CommandsSection({ title, children }: { title: string; children: ReactNode }): ReactNode {
  return (
    <div className="commands-section">
      <h4 className="section-title">{title}</h4>
      <div className="crestron-grid">{children}</div>
    </div>
  );
}

/**
 * The panel's one open confirmation, held as the card's key: it stays with its card when
 * other cards move, and a card that is gone takes its confirmation with it.
 */
export function useCardConfirmation(
  keys: readonly string[],
  onDelete: (index: number) => void,
): { pendingKey: string | null; control: CardControl } {
  const [pendingKey, setPendingKey] = useState<string | null>(null);
  const livePending = pendingKey !== null && keys.includes(pendingKey) ? pendingKey : null;
  if (livePending !== pendingKey) setPendingKey(livePending);
  const ask = useCallback((key: string) => setPendingKey(key), []);
  const cancel = useCallback(() => setPendingKey(null), []);
  const remove = useLatestCallback(onDelete);
  const confirm = useCallback(
    (index: number) => {
      remove(index);
      setPendingKey(null);
    },
    [remove],
  );
  const control = useMemo(() => ({ ask, cancel, confirm }), [ask, cancel, confirm]);
  return { pendingKey: livePending, control };
}

/**
 * Keys, content-stable issue arrays and the drawing of the cards of one list. `rule` gives the
 * issues, out of the zone's `errors`, of the cards at `drawn` (every card when null), in that
 * order: a long list only draws the cards near the viewport, and only those need their issues
 * picked. The rule is read as an input: give one that keeps its identity.
 */
export function useCards(
  list: readonly unknown[],
  errors: readonly ValidationIssue[],
  rule: (
    errors: readonly ValidationIssue[],
    list: readonly unknown[],
    drawn: readonly number[] | null,
  ) => ValidationIssue[][],
): {
  keys: string[];
  issues: readonly (readonly ValidationIssue[] | undefined)[];
  drawCards: CardWindow['render'];
} {
  const keys = useStableKeys(list);
  const { drawn, render } = useCardWindow(keys);
  const selected = useMemo(() => {
    const picked = rule(errors, list, drawn);
    if (drawn === null) return picked;
    // Sparse, by position: the cards not drawn have no entry.
    const byIndex: ValidationIssue[][] = [];
    drawn.forEach((index, n) => (byIndex[index] = picked[n]!));
    return byIndex;
  }, [rule, errors, list, drawn]);
  const issues = useStableIssues(keys, selected);
  return { keys, issues, drawCards: render };
}

export function EmptyCard({ text, hint }: { text: string; hint?: string | undefined }): ReactNode {
  return (
    <div className="card">
      <p className="text-muted text-center">{text}</p>
      {hint === undefined ? null : (
        <p className="text-muted text-center" style={{ marginTop: 8, fontSize: 13 }}>
          {hint}
        </p>
      )}
    </div>
  );
}

export function AddButton({ label, onClick }: { label: string; onClick: () => void }): ReactNode {
  return (
    <button type="button" className="btn btn-secondary" style={{ marginTop: 16 }} onClick={onClick}>
      {label}
    </button>
  );
}

export function useT() {
  return useTranslation().t;
}
