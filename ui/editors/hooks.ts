import { useCallback, useLayoutEffect, useRef, useState } from 'react';
import { sameElements, sharedEnds } from '../model';
import type { ValidationIssue } from './modelTypes';
import { sameIssues } from './issueSelection';

/**
 * React keys for the elements of a list that hold no unique, stable field of their own (ids
 * repeat in hand-edited files; names are typed into). The list is immutable: an edit replaces
 * one element and shares the others, so a key follows its element by reference, and an
 * element replaced in place keeps the key of its position.
 */
export function reconcileKeys(
  previous: readonly unknown[],
  previousKeys: readonly string[],
  next: readonly unknown[],
  freshKey: () => string,
): string[] {
  if (previous === next) return previousKeys.slice();
  const byRef = new Map<unknown, number[]>();
  previous.forEach((value, i) => {
    if (typeof value !== 'object' || value === null) return;
    const positions = byRef.get(value);
    if (positions) positions.push(i);
    else byRef.set(value, [i]);
  });
  const used = new Uint8Array(previous.length);
  const keys: (string | undefined)[] = Array.from({ length: next.length }, () => undefined);
  next.forEach((value, i) => {
    const positions = byRef.get(value);
    while (positions && positions.length > 0) {
      const j = positions.shift()!;
      if (!used[j]) {
        used[j] = 1;
        keys[i] = previousKeys[j];
        break;
      }
    }
  });
  next.forEach((_, i) => {
    if (keys[i] === undefined && i < previous.length && !used[i]) {
      used[i] = 1;
      keys[i] = previousKeys[i];
    }
  });
  return keys.map((k) => k ?? freshKey());
}

/** A list with its keys; `distinct`: every element is an object, and none occurs twice. */
export interface KeyedList {
  list: readonly unknown[];
  keys: string[];
  distinct: boolean;
}

// Edits the fast path takes: those that replace, add or remove a few records in one place.
const FEW = 8;

const isObject = (value: unknown): boolean => typeof value === 'object' && value !== null;

function distinctObjects(list: readonly unknown[]): boolean {
  const seen = new Set<unknown>();
  for (const value of list) {
    if (!isObject(value) || seen.has(value)) return false;
    seen.add(value);
  }
  return true;
}

/**
 * What reconcileKeys gives, without its walk over the whole list for the usual edit: one run of
 * records replaced, added or removed, the records around it unmoved. Where the list before held
 * distinct objects only and the run's records are new ones, each record outside the run keeps
 * its key by reference and each one inside takes the key of its position, as reconcileKeys does.
 */
export function nextKeyedList(previous: KeyedList, next: readonly unknown[], freshKey: () => string): KeyedList {
  const before = previous.list;
  if (before === next) return previous;
  if (previous.distinct) {
    const { head, tail } = sharedEnds(before, next);
    const runEnd = next.length - tail;
    if (runEnd - head <= FEW) {
      const run = next.slice(head, runEnd);
      const isNew = run.every((value, i) => isObject(value) && run.indexOf(value) === i && !before.includes(value));
      if (isNew) {
        const keys = previous.keys.slice(0, head);
        const freed = before.length - tail;
        for (let i = head; i < runEnd; i++) keys.push(i < freed ? previous.keys[i]! : freshKey());
        for (let i = freed; i < before.length; i++) keys.push(previous.keys[i]!);
        return { list: next, keys, distinct: true };
      }
    }
  }
  return { list: next, keys: reconcileKeys(before, previous.keys, next, freshKey), distinct: distinctObjects(next) };
}

/** Keys of one list, with the count of keys handed out so far: fresh keys are never reused. */
interface KeyState extends KeyedList {
  issued: number;
}

function advanceKeys(previous: KeyState, list: readonly unknown[]): KeyState {
  let issued = previous.issued;
  const next = nextKeyedList(previous, list, () => `k${++issued}`);
  return { ...next, issued };
}

const noKeys: KeyState = { list: [], keys: [], distinct: true, issued: 0 };

/**
 * The list's keys (see nextKeyedList), worked out from the keys of the list of the draw before.
 * They are state, brought up to date while drawing: React draws the component again at once
 * with the new keys, before its children.
 */
export function useStableKeys(list: readonly unknown[]): string[] {
  const [state, setState] = useState(() => advanceKeys(noKeys, list));
  if (state.list === list) return state.keys;
  const next = advanceKeys(state, list);
  // Keys that did not change (an edit in place) stay the same array: what is worked out from
  // them (the window's plan) holds.
  if (sameElements(next.keys, state.keys)) next.keys = state.keys;
  setState(next);
  return next.keys;
}

interface IssueState {
  keys: readonly string[];
  selected: readonly ValidationIssue[][];
  kept: readonly (readonly ValidationIssue[])[];
  byKey: ReadonlyMap<string, readonly ValidationIssue[]>;
}

function keepIssues(
  previous: ReadonlyMap<string, readonly ValidationIssue[]>,
  keys: readonly string[],
  selected: readonly ValidationIssue[][],
): IssueState {
  const byKey = new Map<string, readonly ValidationIssue[]>();
  // `selected` may be sparse (only the drawn cards of a long list): map skips the holes.
  const kept = selected.map((issues, i) => {
    const key = keys[i]!;
    const old = previous.get(key);
    const same = old && sameIssues(old, issues) ? old : issues;
    byKey.set(key, same);
    return same;
  });
  return { keys, selected, kept, byKey };
}

/**
 * Per-card issue arrays that keep their identity while their content is unchanged: validation
 * builds new issue objects on every edit, and memoised cards compare by reference. State, like
 * the keys, brought up to date while drawing.
 */
export function useStableIssues(
  keys: readonly string[],
  selected: readonly ValidationIssue[][],
): readonly (readonly ValidationIssue[])[] {
  const [state, setState] = useState(() => keepIssues(new Map(), keys, selected));
  if (state.keys === keys && state.selected === selected) return state.kept;
  const next = keepIssues(state.byKey, keys, selected);
  setState(next);
  return next.kept;
}

/**
 * A callback whose identity never changes and that always calls the latest function given:
 * memoised cards keep it while the router rebinds the operations to the current zone.
 */
export function useLatestCallback<A extends unknown[], R>(fn: (...args: A) => R): (...args: A) => R {
  const ref = useRef(fn);
  useLayoutEffect(() => {
    ref.current = fn;
  });
  return useCallback((...args: A) => ref.current(...args), []);
}

/** A ref that holds the latest value after each commit, for handlers of memoised children. */
export function useLatestRef<T>(value: T): { readonly current: T } {
  const ref = useRef(value);
  useLayoutEffect(() => {
    ref.current = value;
  });
  return ref;
}

/**
 * Props equal but for `onChange`. Card bodies hand their fields handlers that read the card's
 * position and operations through refs, and so act the same whatever draw made them: a field
 * is drawn again only when what it shows changes, and a keystroke redraws that one field.
 */
export function sameButHandler<P extends object>(a: P, b: P): boolean {
  const keys = Object.keys(a) as (keyof P)[];
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((key) => key === 'onChange' || Object.is(a[key], b[key]));
}
