// Long device lists draw only the cards near the viewport: a thousand cards are some 40,000
// elements, and the web view restyles and lays them all out on each keystroke. Cards out of
// reach are stood in for by empty gaps of their measured (or guessed) height, so the scroll
// bar and the scroll position stay as if every card were drawn. Short lists draw every card.

import { useCallback, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { ReactNode } from 'react';
import { useRenderCount } from './renderCount';

/** Lists of more cards than this are windowed. */
export const WINDOW_MIN_CARDS = 100;
/** Cards drawn beyond each edge of the viewport, in pixels: Tab and the wheel land on drawn cards. */
export const OVERSCAN_PX = 1200;
/** Height assumed for a card that was never drawn, until some card has been measured. */
export const FIRST_GUESS_PX = 420;

export interface WindowPlan {
  /** Positions of the cards to draw, ascending. */
  indexes: number[];
  /** gaps[i]: height left empty before indexes[i]; the last entry: the height after the last card. */
  gaps: number[];
}

/**
 * Which cards to draw: those overlapping the viewport widened by the overscan, plus `keep`
 * (the card holding the focus, which must stay in the document wherever it is scrolled).
 * `scrollTop` is measured from the top of the list.
 */
export function planWindow(
  heights: readonly number[],
  scrollTop: number,
  viewport: number,
  overscan: number,
  keep: readonly number[] = [],
): WindowPlan {
  const from = scrollTop - overscan;
  const to = scrollTop + viewport + overscan;
  const drawn = new Uint8Array(heights.length);
  let y = 0;
  heights.forEach((h, i) => {
    if (y + h > from && y < to) drawn[i] = 1;
    y += h;
  });
  for (const i of keep) if (i >= 0 && i < heights.length) drawn[i] = 1;
  const indexes: number[] = [];
  const gaps: number[] = [];
  let gap = 0;
  heights.forEach((h, i) => {
    if (drawn[i]) {
      indexes.push(i);
      gaps.push(gap);
      gap = 0;
    } else gap += h;
  });
  gaps.push(gap);
  return { indexes, gaps };
}

export interface CardWindow {
  /** Positions of the cards drawn, ascending; null when every card is drawn. */
  drawn: readonly number[] | null;
  /** Draws the cards through `renderCard`, with the gaps standing in for the others. */
  render: (renderCard: (index: number) => ReactNode) => ReactNode;
}

interface View {
  /** Scroll offset from the top of the list. */
  top: number;
  height: number;
}

const CARD_KEY = 'data-window-key';

function scrollParent(el: HTMLElement): HTMLElement | null {
  const main = el.closest<HTMLElement>('.main-content');
  if (main) return main;
  for (let p = el.parentElement; p; p = p.parentElement) {
    const overflow = getComputedStyle(p).overflowY;
    if (overflow === 'auto' || overflow === 'scroll') return p;
  }
  return null;
}

function scrollFurther(container: HTMLElement, delta: number): void {
  container.scrollTop += delta;
}

// The guess is set once: a guess that kept moving would resize every gap above the view.
const guessKept = (asked: number | null, next: number | null) => asked !== null || asked === next;

const sameView = (a: View, b: View) => Math.abs(a.top - b.top) < 1 && a.height === b.height;

// State whose setter asks React for nothing when the value is `same` as the last one asked for: a
// state update that hands back the state it had still costs React a render.
function useChangedState<T>(initial: T | (() => T), same: (a: T, b: T) => boolean) {
  const [value, setValue] = useState(initial);
  const asked = useRef(value);
  const set = useCallback(
    (next: T) => {
      if (same(asked.current, next)) return;
      asked.current = next;
      setValue(() => next);
    },
    [same],
  );
  return [value, set] as const;
}

/**
 * Draws the cards of `keys` through `renderCard`, windowed when there are more than `minItems`.
 * Each card's root element must carry `data-window-key` with its key: that is how cards are
 * measured and how the focused one is found. `guess` is the height assumed for a card never
 * drawn while none has been measured.
 */
export function useCardWindow(
  keys: readonly string[],
  { minItems = WINDOW_MIN_CARDS, guess: firstGuess = FIRST_GUESS_PX }: { minItems?: number; guess?: number } = {},
): CardWindow {
  const windowed = keys.length > minItems;
  // Every height measured, by key, kept up to date by the measures. A plan reads them when what
  // it is worked out from changes (the keys, the view, the guess, the focused card): a drawn
  // card's height counts in no gap, so a card that only changed height (an issue line more or
  // less) needs no new draw, and a draw that React does again at once finds its plan done.
  const [heights] = useState(() => new Map<string, number>());
  const sentinel = useRef<HTMLDivElement | null>(null);
  const anchor = useRef<{ key: string; offset: number } | null>(null);
  // A size report or a scroll that leaves the view as it was, and a focus that stays in its card
  // (in the mouse press), ask React for nothing.
  const [view, setView] = useChangedState<View>(
    () => ({ top: 0, height: typeof window === 'undefined' ? 800 : window.innerHeight }),
    sameView,
  );
  // Height of a card never drawn, once some cards were measured: the mean of the first ones.
  const [guess, setGuess] = useChangedState<number | null>(null, guessKept);
  const [focusedKey, setFocusedKey] = useChangedState<string | null>(null, Object.is);

  // Reads the layout: records the first visible card as the scroll anchor and the view.
  const sync = useCallback(() => {
    const top = sentinel.current;
    const container = top && scrollParent(top);
    if (!top || !container) return;
    const box = container.getBoundingClientRect();
    const listTop = top.getBoundingClientRect().top - box.top + container.scrollTop;
    anchor.current = null;
    for (const el of top.querySelectorAll<HTMLElement>(`:scope > [${CARD_KEY}]`)) {
      const r = el.getBoundingClientRect();
      if (r.bottom > box.top) {
        anchor.current = { key: el.getAttribute(CARD_KEY)!, offset: r.top - box.top };
        break;
      }
    }
    setView({ top: container.scrollTop - listTop, height: container.clientHeight || window.innerHeight });
  }, [setView]);

  // Measures the drawn cards and keeps the anchor card in place. It sets state once, when the
  // first cards are measured.
  const measure = useCallback(() => {
    const top = sentinel.current;
    const container = top && scrollParent(top);
    if (!top || !container) return;
    // Keep the anchor card where it was: gaps guessed too tall or too short, or a card above
    // it that changed height, would otherwise move what the user is looking at.
    const a = anchor.current;
    if (a) {
      const el = top.querySelector<HTMLElement>(`:scope > [${CARD_KEY}="${CSS.escape(a.key)}"]`);
      if (el) {
        const delta = el.getBoundingClientRect().top - container.getBoundingClientRect().top - a.offset;
        if (Math.abs(delta) >= 1) scrollFurther(container, delta);
      }
    }
    // The first cards measured set the guess for the cards never drawn, once: a guess that kept
    // moving would resize every gap above the view.
    let firstSeen = false;
    let margin: number | undefined;
    for (const el of top.querySelectorAll<HTMLElement>(`:scope > [${CARD_KEY}]`)) {
      const h = el.offsetHeight;
      if (h <= 0) continue; // not laid out
      if (margin === undefined) margin = parseFloat(getComputedStyle(el).marginBottom) || 0;
      const key = el.getAttribute(CARD_KEY)!;
      if (!heights.has(key)) firstSeen = true;
      heights.set(key, h + margin);
    }
    if (firstSeen) {
      const known = [...heights.values()];
      setGuess(known.reduce((sum, h) => sum + h, 0) / known.length);
    }
    sync();
  }, [sync, heights, setGuess]);

  // A measure reads the layout, which forces it in the middle of a keystroke's event. Where the
  // engine reports size changes, the list is measured when other cards are drawn, and otherwise
  // only when its box changes size, which is reported once the frame's layout is done: a
  // keystroke that moves no card reads no layout at all. Without the reports, after every render.
  // A card added or removed always changes the list's height, so the report measures it, within
  // the same frame and after the one layout the frame does anyway: forced here, in the click,
  // that layout would be done twice.
  const observer = useRef<ResizeObserver | null>(null);
  const measuredFor = useRef<string | null>(null);
  const countFor = useRef(keys.length);
  const { plan, drawnFor, drawnIndexes } = useMemo(() => {
    if (!windowed) return { plan: null, drawnFor: '', drawnIndexes: '' };
    const planned = planFor(keys, heights, guess ?? firstGuess, view, focusedKey);
    return {
      plan: planned,
      // The keys drawn, in order: the draw to measure after.
      drawnFor: planned.indexes.map((index) => keys[index]).join(' '),
      drawnIndexes: planned.indexes.join(' '),
    };
  }, [windowed, keys, heights, guess, firstGuess, view, focusedKey]);
  // The same array while the same cards are drawn, for the callers' memos.
  const drawn = useMemo(() => (drawnIndexes === '' ? [] : drawnIndexes.split(' ').map(Number)), [drawnIndexes]);
  useLayoutEffect(() => {
    if (!windowed) return;
    const recounted = countFor.current !== keys.length;
    countFor.current = keys.length;
    if (observer.current !== null && measuredFor.current === drawnFor) return;
    measuredFor.current = drawnFor;
    if (observer.current !== null && recounted) return;
    measure();
  });
  useLayoutEffect(() => {
    if (!windowed || typeof ResizeObserver === 'undefined') return;
    const sizes = new ResizeObserver(() => measure());
    observer.current = sizes;
    if (sentinel.current) sizes.observe(sentinel.current);
    return () => {
      sizes.disconnect();
      observer.current = null;
      measuredFor.current = null;
    };
  }, [windowed, measure]);
  const setSentinel = useCallback((el: HTMLDivElement | null) => {
    if (sentinel.current && sentinel.current !== el) observer.current?.unobserve(sentinel.current);
    sentinel.current = el;
    if (el) observer.current?.observe(el);
  }, []);

  useLayoutEffect(() => {
    if (!windowed) return;
    const container = sentinel.current && scrollParent(sentinel.current);
    const onFocus = (e: FocusEvent) => {
      const parent = sentinel.current;
      const target = e.target instanceof Element ? e.target : null;
      const card = target && parent?.contains(target) ? target.closest(`[${CARD_KEY}]`) : null;
      setFocusedKey(card ? card.getAttribute(CARD_KEY) : null);
    };
    container?.addEventListener('scroll', sync, { passive: true });
    window.addEventListener('resize', sync);
    document.addEventListener('focusin', onFocus);
    return () => {
      container?.removeEventListener('scroll', sync);
      window.removeEventListener('resize', sync);
      document.removeEventListener('focusin', onFocus);
    };
  }, [windowed, sync, setFocusedKey]);

  if (plan === null) return { drawn: null, render: (renderCard) => keys.map((_, index) => renderCard(index)) };
  return {
    drawn,
    render: (renderCard) => {
      const out: ReactNode[] = [];
      plan.indexes.forEach((index, i) => {
        const gap = plan.gaps[i]!;
        if (gap > 0) out.push(<Gap key={`gap-${i}`} height={gap} />);
        out.push(renderCard(index));
      });
      const last = plan.gaps[plan.gaps.length - 1]!;
      if (last > 0) out.push(<Gap key="gap-end" height={last} />);
      // Its own box: the list's top edge to measure from, and the cards are not children of
      // the panel, where the page lets the web view skip drawing them (which hides their size).
      return (
        <div ref={setSentinel} className="card-window">
          {out}
        </div>
      );
    },
  };
}

function planFor(
  keys: readonly string[],
  heights: ReadonlyMap<string, number>,
  guess: number,
  view: View,
  focusedKey: string | null,
): WindowPlan {
  const sizes = keys.map((key) => heights.get(key) ?? guess);
  const focused = focusedKey === null ? -1 : keys.indexOf(focusedKey);
  return planWindow(sizes, view.top, view.height, OVERSCAN_PX, [focused]);
}

function Gap({ height }: { height: number }): ReactNode {
  useRenderCount('gap');
  return <div className="card-window-gap" aria-hidden="true" style={{ height }} />;
}
