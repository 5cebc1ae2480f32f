import { memo, useMemo } from 'react';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { ValidationIssue } from '../model';
import { occurrenceKeys } from './keys';
import { displayText, useCardWindow } from '../shared';

// A project can hold thousands of issues: past this many rows the panel draws only those near
// its viewport, so a keystroke does not restyle and re-render every row.
export const ISSUE_WINDOW_MIN_ROWS = 1000;
const ROW_GUESS_PX = 52;

export interface ErrorPanelProps {
  errors: readonly ValidationIssue[];
  onClose: () => void;
}

// Issues of untouched zones keep their objects, so only the edited zone's rows render again.
const ErrorRow = memo(function ErrorRow({
  issue,
  rowKey,
}: {
  issue: ValidationIssue;
  rowKey?: string | undefined;
}): ReactNode {
  return (
    <div className={`error-item ${displayText(issue.severity)}`} data-window-key={rowKey}>
      <div className="error-path">{displayText(issue.path)}</div>
      <div className="error-message">{displayText(issue.message)}</div>
    </div>
  );
});

const sameIssues = (a: { issues: readonly ValidationIssue[] }, b: { issues: readonly ValidationIssue[] }) =>
  a.issues.length === b.issues.length && a.issues.every((issue, i) => issue === b.issues[i]);

/**
 * One zone's run of issues. A keystroke in a big project then builds one element per zone
 * instead of one per issue; the rows are keyed by id and occurrence, as ids can repeat.
 */
const ErrorRun = memo(function ErrorRun({ issues }: { issues: readonly ValidationIssue[] }): ReactNode {
  const keys = occurrenceKeys(issues, (issue) => issue.id);
  return issues.map((issue, index) => <ErrorRow key={keys[index]} issue={issue} />);
}, sameIssues);

/** Consecutive issues of one zone file, in list order. */
function runsOf(errors: readonly ValidationIssue[]): ValidationIssue[][] {
  const runs: ValidationIssue[][] = [];
  let current: ValidationIssue[] | null = null;
  let zone: unknown;
  for (const issue of errors) {
    if (current === null || issue.zoneFilename !== zone) {
      current = [];
      runs.push(current);
      zone = issue.zoneFilename;
    }
    current.push(issue);
  }
  return runs;
}

export function ErrorPanel({ errors, onClose }: ErrorPanelProps): ReactNode {
  const { t } = useTranslation();
  const runs = useMemo(() => runsOf(errors), [errors]);
  const keys = occurrenceKeys(runs, (run) => run[0]?.zoneFilename);
  const windowed = errors.length > ISSUE_WINDOW_MIN_ROWS;
  const rowKeys = useMemo(() => (windowed ? occurrenceKeys(errors, (issue) => issue.id) : []), [errors, windowed]);
  const drawRows = useCardWindow(rowKeys, { minItems: ISSUE_WINDOW_MIN_ROWS, guess: ROW_GUESS_PX }).render;
  return (
    <aside className="error-panel">
      <div className="error-panel-header">
        <h3>{`⚠️ ${t('errors.title')} (${errors.length})`}</h3>
        <button type="button" className="btn-close" title={t('errors.close')} onClick={onClose}>
          ✕
        </button>
      </div>
      <div className="error-panel-content">
        {windowed
          ? drawRows((index) => <ErrorRow key={rowKeys[index]} rowKey={rowKeys[index]} issue={errors[index]!} />)
          : runs.map((run, index) => <ErrorRun key={keys[index]} issues={run} />)}
      </div>
    </aside>
  );
}
