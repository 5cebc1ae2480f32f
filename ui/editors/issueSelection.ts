// Which of a zone's issues each device card shows: those of the record at the card's place.
//
// Validation builds every issue's id from the zone file name, the list's kind word and the
// record's 0-based index (`salon-light-0-name`, `salon-video-1-source-0-id`), and keeps the
// file name in the issue: the place is read from there. Names and fallback labels are free
// text that can repeat or begin one another, so they cannot tell two cards apart.

import { globalKind } from '../model';
import type { IssueKind, ValidationIssue } from './modelTypes';

/** The kind word validation writes into the ids of one device list's issues (each list kind's own). */
export type { IssueKind };

const DIGIT_0 = 48;
const DIGIT_9 = 57;
const DASH = 45;

/** Each card's issues: see createIssueSelector. */
export type IssueSelector = (
  issues: readonly ValidationIssue[],
  count: number,
  drawn: readonly number[] | null,
) => ValidationIssue[][];

/**
 * The place an id names after `prefix` (the issue's own file name, "-", the kind and "-"): the
 * index up to the next "-", -1 when there is none. Validation writes the index without leading
 * zeros, so an id names one place at most; a video source's issues
 * (`-video-<i>-source-<j>-...`) fall to video zone i.
 */
function placeAfter(id: string, prefix: string): number {
  // lastIndexOf at 0 is a starts-with test; under Node it measured quicker than startsWith.
  if (id.lastIndexOf(prefix, 0) !== 0) return -1;
  let at = prefix.length;
  let c = id.charCodeAt(at);
  if (!(c >= DIGIT_0 && c <= DIGIT_9)) return -1;
  let place = c - DIGIT_0;
  c = id.charCodeAt(++at);
  if (place !== 0) {
    for (; c >= DIGIT_0 && c <= DIGIT_9; c = id.charCodeAt(++at)) place = place * 10 + (c - DIGIT_0);
  }
  return c === DASH ? place : -1;
}

/**
 * Picks, in one pass over the zone's issues, for each card at `drawn` (every card of a list of
 * `count` when null), in that order, the issues of its record in the zone's order.
 *
 * A keystroke validates one record again and keeps every other issue object where it was in
 * the list: the selector remembers the places it read in its last list and reads again only
 * the ids of issues that are not the same objects at the same positions.
 */
export function createIssueSelector(kind: IssueKind): IssueSelector {
  let lastIssues: readonly ValidationIssue[] = [];
  let lastPlaces = new Int32Array(0);
  return (issues, count, drawn) => {
    const cards = drawn ? drawn.length : count;
    const result: ValidationIssue[][] = [];
    for (let n = 0; n < cards; n++) result.push([]);
    // slot[place]: the card that shows the record at `place`, -1 when it is not drawn.
    const slot = new Int32Array(count).fill(-1);
    if (drawn) {
      for (let n = 0; n < drawn.length; n++) {
        const place = drawn[n]!;
        if (place >= 0 && place < count) slot[place] = n;
      }
    } else {
      for (let place = 0; place < count; place++) slot[place] = place;
    }
    const places = new Int32Array(issues.length);
    const shared = Math.min(lastIssues.length, issues.length);
    // Every issue of a zone carries the same file name: its prefix is built once.
    let filename: unknown = undefined;
    let prefix: string | undefined = undefined;
    for (let i = 0; i < issues.length; i++) {
      const issue = issues[i]!;
      let place: number;
      if (i < shared && lastIssues[i] === issue) {
        place = lastPlaces[i]!;
      } else {
        if (prefix === undefined || issue.zoneFilename !== filename) {
          filename = issue.zoneFilename;
          prefix = `${String(filename)}-${kind}-`;
        }
        place = placeAfter(String(issue.id), prefix);
      }
      places[i] = place;
      if (place >= 0 && place < count && slot[place]! >= 0) result[slot[place]!]!.push(issue);
    }
    lastIssues = issues;
    lastPlaces = places;
    return result;
  };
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

/** The global commands have no place: their ids are the file name, "-global-" and the field. */
export function isGlobalIssue(issue: ValidationIssue): boolean {
  return String(issue.id).lastIndexOf(`${String(issue.zoneFilename)}-${globalKind.issueKind}-`, 0) === 0;
}
