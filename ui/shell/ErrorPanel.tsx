import { memo, useMemo, useRef } from 'react';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { sharedEnds } from '../model';
import type { ValidationIssue } from '../model';
import { occurrenceKeys } from './keys';
import { displayText, useCardWindow, useRenderCount } from '../shared';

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
  useRenderCount('issue row');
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
  useRenderCount('issue run');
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

// Each issue's key for its first occurrence, kept per issue object: a keystroke builds new
// objects only for the edited record's issues.
const firstKeys = new WeakMap<ValidationIssue, string>();

function firstKeyOf(issue: ValidationIssue): string {
  let first = firstKeys.get(issue);
  if (first === undefined) {
    first = occurrenceKeys([issue], (i) => i.id)[0]!;
    firstKeys.set(issue, first);
  }
  return first;
}

/** Row keys of one list, with how often each first key occurs in it. */
export interface RowKeys {
  errors: readonly ValidationIssue[];
  keys: string[];
  counts: Map<string, number>;
}

function countedKeys(errors: readonly ValidationIssue[]): RowKeys {
  const counts = new Map<string, number>();
  const keys = errors.map((issue) => {
    const first = firstKeyOf(issue);
    const n = counts.get(first) ?? 0;
    counts.set(first, n + 1);
    // The first key ends in "#0": later occurrences count on from there.
    return n === 0 ? first : first.slice(0, -1) + String(n);
  });
  return { errors, keys, counts };
}

/**
 * What occurrenceKeys gives for the issues by id. Counting thousands of keys on each keystroke
 * costs more than the rest of the panel's render, so the keys of the list before are kept:
 * when the lists differ only in a run of issues whose ids occur once in both, the keys before
 * and after that run stay, and `previous` (taken over) is brought up to date in place.
 */
export function issueRowKeys(errors: readonly ValidationIssue[], previous: RowKeys | null): RowKeys {
  if (previous === null) return countedKeys(errors);
  const before = previous.errors;
  if (before === errors) return previous;
  const { head, tail } = sharedEnds(before, errors);
  const { counts } = previous;
  const removed = before.slice(head, before.length - tail);
  const added = errors.slice(head, errors.length - tail);
  const removedKeys = removed.map(firstKeyOf);
  if (removedKeys.some((key) => counts.get(key) !== 1)) return countedKeys(errors);
  for (const key of removedKeys) counts.delete(key);
  const addedKeys = added.map(firstKeyOf);
  for (const key of addedKeys) {
    if (counts.has(key)) {
      // Occurs elsewhere too: the counts are no longer those of either list.
      return countedKeys(errors);
    }
    counts.set(key, 1);
  }
  const keys = previous.keys.slice(0, head).concat(addedKeys, previous.keys.slice(previous.keys.length - tail));
  return { errors, keys, counts };
}

export function ErrorPanel({ errors, onClose }: ErrorPanelProps): ReactNode {
  useRenderCount('issue panel');
  const { t } = useTranslation();
  const windowed = errors.length > ISSUE_WINDOW_MIN_ROWS;
  const runs = useMemo(() => (windowed ? [] : runsOf(errors)), [errors, windowed]);
  const keys = occurrenceKeys(runs, (run) => run[0]?.zoneFilename);
  const keptKeys = useRef<RowKeys | null>(null);
  const rowKeys = useMemo(() => {
    if (!windowed) return [];
    keptKeys.current = issueRowKeys(errors, keptKeys.current);
    return keptKeys.current.keys;
  }, [errors, windowed]);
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
