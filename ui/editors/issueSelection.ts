// Which of a zone's issues each device card shows: those of the record at the card's place.
//
// Validation builds every issue's id from the zone file name, the list's kind word and the
// record's 0-based index (`salon-light-0-name`, `salon-video-1-source-0-id`), and keeps the
// file name in the issue: the place is read from there. Names and fallback labels are free
// text that can repeat or begin one another, so they cannot tell two cards apart.

import type { ValidationIssue } from './modelTypes';

/** The kind word validation writes into the ids of one device list's issues. */
export type IssueKind = 'light' | 'blind' | 'audio' | 'video' | 'hvac' | 'preset';

const DIGIT_0 = 48;
const DIGIT_9 = 57;
const DASH = 45;

/**
 * The index written at `prefix` in an id (the issue's own file name, "-", the kind and "-"),
 * followed by "-"; -1 when there is none. Validation writes it without leading zeros, so an id
 * names one place at most. A video source's issues (`-video-<i>-source-<j>-...`) fall to
 * video zone i.
 */
function placeAfter(id: string, prefix: string): number {
  if (!id.startsWith(prefix)) return -1;
  let at = prefix.length;
  const first = id.charCodeAt(at);
  if (!(first >= DIGIT_0 && first <= DIGIT_9)) return -1;
  let index = first - DIGIT_0;
  at++;
  if (index !== 0) {
    for (let c = id.charCodeAt(at); c >= DIGIT_0 && c <= DIGIT_9; c = id.charCodeAt(++at)) {
      index = index * 10 + (c - DIGIT_0);
    }
  }
  return id.charCodeAt(at) === DASH ? index : -1;
}

/**
 * One pass over the zone's issues: for each card at `drawn` (every card of a list of `count`
 * when null), in that order, the issues of its record, in the zone's order.
 */
export function selectIssues(
  issues: readonly ValidationIssue[],
  kind: IssueKind,
  count: number,
  drawn: readonly number[] | null,
): ValidationIssue[][] {
  const cards = drawn ? drawn.length : count;
  const result: ValidationIssue[][] = Array.from({ length: cards }, () => []);
  if (cards === 0 || issues.length === 0) return result;
  // slot[place]: the card that shows the record at `place`, -1 when it is not drawn.
  const slot = new Int32Array(count).fill(-1);
  if (drawn) {
    drawn.forEach((place, n) => {
      if (place >= 0 && place < count) slot[place] = n;
    });
  } else {
    for (let place = 0; place < count; place++) slot[place] = place;
  }
  // Every issue of a zone carries the same file name: its prefix is built once.
  let filename: unknown = undefined;
  let prefix = '';
  issues.forEach((issue, i) => {
    if (i === 0 || !Object.is(issue.zoneFilename, filename)) {
      filename = issue.zoneFilename;
      prefix = `${String(filename)}-${kind}-`;
    }
    const place = placeAfter(String(issue.id), prefix);
    if (place >= 0 && place < count && slot[place]! >= 0) result[slot[place]!]!.push(issue);
  });
  return result;
}

// A card draws an issue as its field and message: the issues of a record that a removal moved
// (new place in the id, new fallback label in the path) or that was renamed draw the same lines.
const sameLine = (a: ValidationIssue, b: ValidationIssue): boolean =>
  a === b || (a.field === b.field && a.message === b.message && a.severity === b.severity);

/** Keeps the previous array when a card would draw the same lines, so memoised cards skip a render. */
export function sameIssues(
  previous: readonly ValidationIssue[] | undefined,
  next: readonly ValidationIssue[],
): boolean {
  if (!previous || previous.length !== next.length) return false;
  for (let i = 0; i < next.length; i++) if (!sameLine(previous[i]!, next[i]!)) return false;
  return true;
}
