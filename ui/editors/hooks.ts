import { useCallback, useLayoutEffect, useRef } from 'react';
import type { ValidationIssue } from './modelTypes';
import { sameIssues } from './issueSelection';

let keySeed = 0;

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

export function useStableKeys(list: readonly unknown[]): string[] {
  const state = useRef<{ list: readonly unknown[]; keys: string[] }>({ list: [], keys: [] });
  const current = state.current;
  if (current.list !== list) {
    state.current = {
      list,
      keys: reconcileKeys(current.list, current.keys, list, () => `k${++keySeed}`),
    };
  }
  return state.current.keys;
}

/**
 * Per-card issue arrays that keep their identity while their content is unchanged: validation
 * builds new issue objects on every edit, and memoised cards compare by reference.
 */
export function useStableIssues(
  keys: readonly string[],
  selected: readonly ValidationIssue[][],
): readonly (readonly ValidationIssue[])[] {
  const cache = useRef(new Map<string, readonly ValidationIssue[]>());
  const previous = cache.current;
  const next = new Map<string, readonly ValidationIssue[]>();
  // `selected` may be sparse (only the drawn cards of a long list): map skips the holes.
  const out = selected.map((issues, i) => {
    const key = keys[i]!;
    const old = previous.get(key);
    const kept = old && sameIssues(old, issues) ? old : issues;
    next.set(key, kept);
    return kept;
  });
  cache.current = next;
  return out;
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
