// The incremental part of validation: each device list's issues are kept with the list, and
// the list an edit made from it takes over the issues of the records both share.
//
// Zone data is never changed in place: an edit replaces the records on its path and shares the
// others. The records that an edited list shares with the list before at the same places get
// the issue objects they had, taken over in whole runs: a keystroke builds only the edited
// record's issues, an added record only its own, and views memoised by issue object draw only
// those again.

import type { Issues, RecordCheck } from './checks';
import { sharedEnds } from './lists';
import type { ValidationIssue } from './records';

/** One device list's issues, with where each record's issues end, for the next edit to reuse. */
interface ListRun {
  check: RecordCheck;
  zoneName: unknown;
  zoneFilename: unknown;
  records: readonly unknown[];
  /** ends[i]: the end of records[i]'s issues in `issues`. */
  ends: Int32Array;
  issues: ValidationIssue[];
}

// Weak: a list's issues go with the list. Keyed by the list alone; the rest must match as well.
const listRuns = new WeakMap<readonly unknown[], ListRun>();

function freshRun(check: RecordCheck, zoneName: string, zoneFilename: string, records: readonly unknown[]): ListRun {
  const issues: Issues = [];
  const ends = new Int32Array(records.length);
  for (let i = 0; i < records.length; i++) {
    check(zoneName, zoneFilename, records[i], i, issues);
    ends[i] = issues.length;
  }
  return { check, zoneName, zoneFilename, records, ends, issues };
}

/**
 * The run of a list that an edit made from `before`'s list: the records it shares with it at
 * the same places, before and after the edited ones, keep their issue objects. Records that an
 * addition or a removal moved are checked again, as their ids hold their places: building
 * their issues afresh costs no more than copying them with new ids.
 */
function editedRun(before: ListRun, records: readonly unknown[]): ListRun {
  const prepared = removals.get(before);
  if (prepared !== undefined && isRemoval(before.records, records, prepared.index)) {
    return { ...prepared.run, records };
  }
  const { check, zoneName, zoneFilename } = before;
  const shared = sharedEnds(before.records, records);
  const head = shared.head;
  // After an addition or a removal the records at the end sit at other places.
  const tail = before.records.length === records.length ? shared.tail : 0;
  const headEnd = head > 0 ? before.ends[head - 1]! : 0;
  const issues = before.issues.slice(0, headEnd);
  const ends = new Int32Array(records.length);
  ends.set(before.ends.subarray(0, head));
  const middleEnd = records.length - tail;
  for (let i = head; i < middleEnd; i++) {
    check(zoneName as string, zoneFilename as string, records[i], i, issues);
    ends[i] = issues.length;
  }
  if (tail === 0) return { check, zoneName, zoneFilename, records, ends, issues };
  const tailStart = middleEnd > 0 ? before.ends[middleEnd - 1]! : 0;
  const shift = issues.length - tailStart;
  for (let i = middleEnd; i < records.length; i++) ends[i] = before.ends[i]! + shift;
  return { check, zoneName, zoneFilename, records, ends, issues: issues.concat(before.issues.slice(tailStart)) };
}

// A removal that the user is being asked to confirm, validated ahead (see prepareListRemoval), by
// the run it was made from: a list validated again under another zone name has a run of its own.
const removals = new WeakMap<ListRun, { index: number; run: ListRun }>();

/** Whether `after` is `before` without the element at `index`, element for element. */
function isRemoval(before: readonly unknown[], after: readonly unknown[], index: number): boolean {
  if (after.length !== before.length - 1) return false;
  for (let i = 0; i < after.length; i++) if (after[i] !== before[i < index ? i : i + 1]) return false;
  return true;
}

/**
 * Validates ahead what removing the record at `index` of `records` would leave, when `records`
 * was last validated with the same check and names. Every record after it moves, and their
 * issues, which hold their places, are built again: done here, in a quiet moment, the removal
 * itself takes them over.
 */
export function prepareListRemoval(
  check: RecordCheck,
  zoneName: string,
  zoneFilename: string,
  records: readonly unknown[],
  index: number,
): void {
  if (!Number.isInteger(index) || index < 0 || index >= records.length) return;
  const run = listRuns.get(records);
  if (run === undefined || run.check !== check || removals.get(run)?.index === index) return;
  if (!Object.is(run.zoneName, zoneName) || !Object.is(run.zoneFilename, zoneFilename)) return;
  const left = records.slice(0, index).concat(records.slice(index + 1));
  removals.set(run, { index, run: editedRun(run, left) });
}

/**
 * The issues of one device list, in record order. `previous`, the list this one was edited
 * from, only saves work. The result is kept with the list: do not change it.
 */
export function checkList(
  check: RecordCheck,
  zoneName: string,
  zoneFilename: string,
  records: readonly unknown[],
  previous: unknown,
): ValidationIssue[] {
  const matches = (run: ListRun | undefined): run is ListRun =>
    run !== undefined &&
    run.check === check &&
    Object.is(run.zoneName, zoneName) &&
    Object.is(run.zoneFilename, zoneFilename);
  const same = listRuns.get(records);
  if (matches(same)) return same.issues;
  const before = Array.isArray(previous) ? listRuns.get(previous) : undefined;
  const run = matches(before) ? editedRun(before, records) : freshRun(check, zoneName, zoneFilename, records);
  listRuns.set(records, run);
  return run.issues;
}
