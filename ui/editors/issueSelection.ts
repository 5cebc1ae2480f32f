// Which of a zone's issues each device card shows.
//
// The rule is a plain substring test: an issue belongs to a card when its path contains
// `${category} > ${label}` anywhere. With a thousand cards and a few thousand issues the
// naive cards x issues scan costs tens of milliseconds per keystroke, so the selection walks
// every occurrence of the category marker in each path through a trie of the card labels.
// It returns exactly what the plain rule returns, including its quirks (label "Lumière #1"
// also matches "Lumière #10"; a zone name holding the marker matches too).

import type { ValidationIssue } from './modelTypes';

interface TrieNode {
  next: Map<number, TrieNode> | undefined;
  /** Cards whose label ends at this node. */
  cards: number[] | undefined;
}

const newNode = (): TrieNode => ({ next: undefined, cards: undefined });

/** The plain rule, kept as the reference the fast selection is checked against. */
export function selectByPathPlain(
  issues: readonly ValidationIssue[],
  marker: string,
  labels: readonly string[],
): ValidationIssue[][] {
  return labels.map((label) => {
    const needle = marker + label;
    return issues.filter((issue) => String(issue.path).includes(needle));
  });
}

export function selectByPath(
  issues: readonly ValidationIssue[],
  marker: string,
  labels: readonly string[],
): ValidationIssue[][] {
  const result: ValidationIssue[][] = labels.map(() => []);
  if (labels.length === 0 || issues.length === 0) return result;

  const root = newNode();
  labels.forEach((label, card) => {
    let node = root;
    for (let i = 0; i < label.length; i++) {
      const c = label.charCodeAt(i);
      node.next ??= new Map();
      let child = node.next.get(c);
      if (!child) {
        child = newNode();
        node.next.set(c, child);
      }
      node = child;
    }
    (node.cards ??= []).push(card);
  });

  // Last issue added to each card, so that a path matching a card twice adds the issue once.
  const lastAdded = new Int32Array(labels.length).fill(-1);
  // The issues of one record follow one another with the same path: it is walked once for them.
  let lastPath: unknown = undefined;
  let matched: number[] = [];

  issues.forEach((issue, issueIndex) => {
    if (issueIndex === 0 || issue.path !== lastPath) {
      lastPath = issue.path;
      matched = [];
      const path = String(issue.path);
      let at = path.indexOf(marker);
      while (at !== -1) {
        let node: TrieNode | undefined = root;
        for (let i = at + marker.length; node; i++) {
          if (node.cards) {
            for (const card of node.cards) {
              if (lastAdded[card] !== issueIndex) {
                lastAdded[card] = issueIndex;
                matched.push(card);
              }
            }
          }
          if (i >= path.length || !node.next) break;
          node = node.next.get(path.charCodeAt(i));
        }
        at = path.indexOf(marker, at + 1);
      }
    }
    for (const card of matched) result[card]!.push(issue);
  });
  return result;
}

/**
 * Preset cards pick their issues by id: the issue's own zone file name, "-preset-", the card's
 * 0-based index and "-". The index text has no leading zeros, so at most one card matches.
 */
export function selectPresetIssues(issues: readonly ValidationIssue[], count: number): ValidationIssue[][] {
  const result: ValidationIssue[][] = Array.from({ length: count }, () => []);
  for (const issue of issues) {
    const id = String(issue.id);
    const prefix = `${String(issue.zoneFilename)}-preset-`;
    if (!id.startsWith(prefix)) continue;
    const m = /^(0|[1-9][0-9]*)-/.exec(id.slice(prefix.length));
    if (!m) continue;
    const index = Number(m[1]);
    if (index < count) result[index]!.push(issue);
  }
  return result;
}

export function selectPresetIssuesPlain(issues: readonly ValidationIssue[], count: number): ValidationIssue[][] {
  return Array.from({ length: count }, (_, index) =>
    issues.filter((issue) => String(issue.id).startsWith(`${String(issue.zoneFilename)}-preset-${index}-`)),
  );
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
