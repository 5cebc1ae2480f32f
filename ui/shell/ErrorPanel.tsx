import { memo, useMemo, useState } from 'react';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { sameElements, sharedEnds } from '../model';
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

/**
 * How often each first key occurs in `of`. One map serves a chain of lists, each brought up to
 * date from the one before; `of` names the list it now counts, null while it is being changed.
 */
interface KeyCounts {
  of: readonly ValidationIssue[] | null;
  byKey: Map<string, number>;
}

/** Row keys of one list, with how often each first key occurs in it. */
export interface RowKeys {
  errors: readonly ValidationIssue[];
  keys: string[];
  counts: KeyCounts;
}

function countedKeys(errors: readonly ValidationIssue[]): RowKeys {
  const byKey = new Map<string, number>();
  const keys = errors.map((issue) => {
    const first = firstKeyOf(issue);
    const n = byKey.get(first) ?? 0;
    byKey.set(first, n + 1);
    // The first key ends in "#0": later occurrences count on from there.
    return n === 0 ? first : first.slice(0, -1) + String(n);
  });
  return { errors, keys, counts: { of: errors, byKey } };
}

/**
 * What occurrenceKeys gives for the issues by id. Counting thousands of keys on each keystroke
 * costs more than the rest of the panel's render, so the keys of the list before are kept:
 * when the lists differ only in a run of issues whose ids occur once in both, the keys before
 * and after that run stay, and the counts of `previous` are taken over and brought up to date
 * in place (copying them would cost about as much as counting). A `previous` whose counts were
 * taken over already (a draw done twice, or one React threw away) is counted again.
 */
export function issueRowKeys(errors: readonly ValidationIssue[], previous: RowKeys | null): RowKeys {
  if (previous === null) return countedKeys(errors);
  const before = previous.errors;
  if (before === errors) return previous;
  const { counts } = previous;
  if (counts.of !== before) return countedKeys(errors);
  const { head, tail } = sharedEnds(before, errors);
  const { byKey } = counts;
  const removed = before.slice(head, before.length - tail);
  const added = errors.slice(head, errors.length - tail);
  const removedKeys = removed.map(firstKeyOf);
  if (removedKeys.some((key) => byKey.get(key) !== 1)) return countedKeys(errors);
  counts.of = null;
  for (const key of removedKeys) byKey.delete(key);
  const addedKeys = added.map(firstKeyOf);
  for (const key of addedKeys) {
    if (byKey.has(key)) {
      // Occurs elsewhere too: the counts are no longer those of either list.
      return countedKeys(errors);
    }
    byKey.set(key, 1);
  }
  counts.of = errors;
  const keys = previous.keys.slice(0, head).concat(addedKeys, previous.keys.slice(previous.keys.length - tail));
  return { errors, keys, counts };
}

const noRowKeys: string[] = [];

export function ErrorPanel({ errors, onClose }: ErrorPanelProps): ReactNode {
  useRenderCount('issue panel');
  const { t } = useTranslation();
  const windowed = errors.length > ISSUE_WINDOW_MIN_ROWS;
  const runs = useMemo(() => (windowed ? [] : runsOf(errors)), [errors, windowed]);
  const keys = occurrenceKeys(runs, (run) => run[0]?.zoneFilename);
  // The windowed rows' keys are state, brought up to date from those of the list before while
  // drawing: React draws the panel again at once with them, before its rows.
  const [keptKeys, setKeptKeys] = useState<RowKeys | null>(null);
  let rows = keptKeys;
  if (windowed && rows?.errors !== errors) {
    const next = issueRowKeys(errors, rows);
    // The same keys (issues built again for an edit) stay the same array, as the rows' plan does.
    rows = rows !== null && sameElements(next.keys, rows.keys) ? { ...next, keys: rows.keys } : next;
    setKeptKeys(rows);
  }
  const rowKeys = windowed && rows !== null ? rows.keys : noRowKeys;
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
