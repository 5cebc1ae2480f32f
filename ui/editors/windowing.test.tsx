import { act, fireEvent, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { openEditor, projectFolder, zoneData } from './test-support';
import { issueLines, ownIssues } from './test-support/cardIssues';
import { FIRST_GUESS_PX, WINDOW_MIN_CARDS } from '../shared';

// jsdom has no layout: the panel's scroll offset and height are stubbed, and the list box
// moves up as the panel scrolls. Cards measure 0 here, so each counts with the first guess.
let scrolled = 0;
const VIEW = 600;
const LIST_TOP = 24;

beforeEach(() => {
  scrolled = 0;
  const rect = HTMLElement.prototype.getBoundingClientRect;
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    if (!this.classList.contains('card-window')) return rect.call(this);
    const top = LIST_TOP - scrolled;
    return { top, bottom: top, left: 0, right: 0, width: 0, height: 0, x: 0, y: top, toJSON: () => ({}) };
  });
});
afterEach(() => vi.restoreAllMocks());

const light = (i: number) => ({ name: `L${i}`, is_rgb: false, commands: { digital: {}, ushort: {} } });

type Editor = Awaited<ReturnType<typeof openEditor>>;

async function openLong(type: 'lights' | 'blinds' | 'video' | 'light-presets', count: number) {
  // Unnamed presets are titled by position, as the other cards are.
  const list = Array.from({ length: count }, (_, i) =>
    type === 'light-presets' ? { ...light(i), name: '' } : light(i),
  );
  const key = { lights: 'lights', blinds: 'blinds', video: 'video_zones', 'light-presets': 'light_presets' }[type];
  const folder = projectFolder([{ id: 1, name: 'Salon', data: zoneData({ [key]: list }) }]);
  const ed = await openEditor(folder, { type, zoneId: 1 });
  const main = ed.panel();
  Object.defineProperty(main, 'scrollTop', {
    configurable: true,
    get: () => scrolled,
    set: (v: number) => (scrolled = v),
  });
  Object.defineProperty(main, 'clientHeight', { configurable: true, get: () => VIEW });
  scrollTo(ed, 0);
  return ed;
}

function scrollTo(ed: Editor, y: number) {
  act(() => {
    scrolled = y;
    ed.panel().dispatchEvent(new Event('scroll'));
  });
}

/** Positions (1-based, from the titles) of the cards in the document, in document order. */
const drawn = (ed: Editor) =>
  ed.cards().map((c) => Number(c.querySelector('.card-title')!.textContent!.split('#').pop()));

const cardNumbered = (ed: Editor, n: number) => ed.cards()[drawn(ed).indexOf(n)]!;

const gapTotal = (ed: Editor) =>
  Array.from(ed.panel().querySelectorAll<HTMLElement>('.card-window-gap')).reduce(
    (s, g) => s + parseFloat(g.style.height),
    0,
  );

describe('long device lists', () => {
  it.each([
    ['lights', WINDOW_MIN_CARDS, true],
    ['lights', WINDOW_MIN_CARDS + 1, false],
    ['blinds', 150, false],
    ['video', 150, false],
    ['light-presets', 150, false],
  ] as const)('%s, %i cards: all drawn = %s', async (type, count, all) => {
    const ed = await openLong(type, count);
    const numbers = drawn(ed);
    expect(numbers[0]).toBe(1);
    expect(numbers.length === count).toBe(all);
    expect(ed.panel().querySelector('.card-window') !== null).toBe(!all);
    if (all) return;
    // Only the cards near the view, and gaps standing in for the others' height.
    expect(numbers.length).toBeLessThan(15);
    expect(numbers).toEqual(numbers.map((_, i) => i + 1));
    expect(gapTotal(ed)).toBe((count - numbers.length) * FIRST_GUESS_PX);
    scrollTo(ed, count * FIRST_GUESS_PX);
    expect(drawn(ed)).toContain(count);
    expect(drawn(ed)).not.toContain(1);
  });

  it('draws the cards around the scroll position, in order', async () => {
    const ed = await openLong('lights', 300);
    scrollTo(ed, LIST_TOP + 100 * FIRST_GUESS_PX);
    const numbers = drawn(ed);
    expect(numbers).toContain(101);
    expect(numbers).toContain(102);
    expect(numbers).not.toContain(1);
    expect(numbers).not.toContain(300);
    expect(numbers).toEqual([...numbers].sort((a, b) => a - b));
    expect(numbers.at(-1)! - numbers[0]! + 1).toBe(numbers.length);
  });

  it('keeps the focused field, its caret and its text when its card scrolls out of view', async () => {
    const ed = await openLong('lights', 300);
    const user = userEvent.setup();
    const field = within(cardNumbered(ed, 2)).getByPlaceholderText('Ex: Plafonnier, LED Strip...') as HTMLInputElement;
    await user.click(field);
    field.setSelectionRange(1, 1);
    scrollTo(ed, LIST_TOP + 200 * FIRST_GUESS_PX);
    expect(drawn(ed)).toContain(201);
    expect(drawn(ed)).toContain(2);
    await user.keyboard('xyz');
    expect(field).toHaveFocus();
    expect(field.isConnected).toBe(true);
    expect(field.value).toBe('Lxyz1');
    expect(field.selectionStart).toBe(4);
    expect((ed.state().loadedZones.get(1)!.data!.devices as any).lights[1].name).toBe('Lxyz1');
    // The focused card sits between two gaps at its own place in the list.
    expect(drawn(ed)).toEqual([...drawn(ed)].sort((a, b) => a - b));
    expect(gapTotal(ed)).toBe((300 - drawn(ed).length) * FIRST_GUESS_PX);
  });

  it('keeps drawn only the card that holds the focus now, as the focus moves between cards and out', async () => {
    const ed = await openLong('lights', 300);
    const user = userEvent.setup();
    const nameOf = (n: number) => within(cardNumbered(ed, n)).getByPlaceholderText('Ex: Plafonnier, LED Strip...');
    await user.click(nameOf(2));
    scrollTo(ed, LIST_TOP + 200 * FIRST_GUESS_PX);
    expect(drawn(ed)).toContain(2);
    await user.click(nameOf(201));
    scrollTo(ed, LIST_TOP + 100 * FIRST_GUESS_PX);
    expect(drawn(ed)).not.toContain(2);
    expect(drawn(ed)).toContain(201);
    const outside = document.body.appendChild(document.createElement('input'));
    try {
      await user.click(outside);
      scrollTo(ed, 0);
      expect(drawn(ed)).not.toContain(201);
      // Back into the card it held before: kept again.
      scrollTo(ed, LIST_TOP + 200 * FIRST_GUESS_PX);
      await user.click(nameOf(201));
      scrollTo(ed, 0);
      expect(drawn(ed)).toContain(201);
    } finally {
      outside.remove();
    }
  });

  it('keeps a confirmation on its card while the card is scrolled away and back', async () => {
    const ed = await openLong('lights', 300);
    fireEvent.click(within(cardNumbered(ed, 3)).getByRole('button', { name: '🗑️' }));
    scrollTo(ed, LIST_TOP + 150 * FIRST_GUESS_PX);
    expect(drawn(ed)).not.toContain(3);
    scrollTo(ed, 0);
    const card = within(cardNumbered(ed, 3));
    expect(card.getByRole('button', { name: 'Non' })).toBeInTheDocument();
    expect(within(cardNumbered(ed, 2)).queryByRole('button', { name: 'Non' })).toBeNull();
    fireEvent.click(card.getByRole('button', { name: 'Oui' }));
    const lights = (ed.state().loadedZones.get(1)!.data!.devices as any).lights as { name: string }[];
    expect(lights).toHaveLength(299);
    expect(lights.slice(0, 3).map((l) => l.name)).toEqual(['L0', 'L1', 'L3']);
    expect(ed.panel().querySelector('.delete-confirm')).toBeNull();
  });

  it('shows each drawn card the issues of its own record, wherever the list is scrolled', async () => {
    // Unnamed: the labels "Lumière #1" and "Lumière #12" begin those of #10 to #19, #100 to #150
    // and #120 to #129.
    const lights = Array.from({ length: 150 }, (_, i) => ({
      ...light(0),
      name: '',
      commands: { digital: i % 2 ? { power_on: i } : {}, ushort: {} },
    }));
    const folder = projectFolder([{ id: 1, name: 'Salon', data: zoneData({ lights }) }]);
    const ed = await openEditor(folder, { type: 'lights', zoneId: 1 });
    const main = ed.panel();
    Object.defineProperty(main, 'scrollTop', {
      configurable: true,
      get: () => scrolled,
      set: (v: number) => (scrolled = v),
    });
    Object.defineProperty(main, 'clientHeight', { configurable: true, get: () => VIEW });
    for (const y of [0, LIST_TOP + 11 * FIRST_GUESS_PX, LIST_TOP + 120 * FIRST_GUESS_PX]) {
      scrollTo(ed, y);
      const numbers = drawn(ed);
      expect(numbers.length).toBeLessThan(150);
      const shown = ed.cards().map((c) => Array.from(c.querySelectorAll('.error-text'), (p) => p.textContent));
      expect(shown).toEqual(numbers.map((n) => issueLines(ownIssues('lights', lights[n - 1], n - 1))));
    }
    expect(drawn(ed)).toContain(121);
  });
});

describe('long device lists where the engine reports size changes', () => {
  // Reports come when the test says so, as the engine sends them after a frame's layout.
  const observers: { callback: () => void; targets: Set<Element> }[] = [];
  class FakeResizeObserver {
    private readonly entry: { callback: () => void; targets: Set<Element> };
    constructor(callback: () => void) {
      this.entry = { callback, targets: new Set() };
      observers.push(this.entry);
    }
    observe(target: Element) {
      this.entry.targets.add(target);
    }
    unobserve(target: Element) {
      this.entry.targets.delete(target);
    }
    disconnect() {
      this.entry.targets.clear();
    }
  }
  const report = () =>
    act(() => {
      for (const o of observers) if (o.targets.size > 0) o.callback();
    });

  beforeEach(() => {
    observers.length = 0;
    vi.stubGlobal('ResizeObserver', FakeResizeObserver);
  });
  afterEach(() => vi.unstubAllGlobals());

  it('reads no layout on a keystroke, and measures again on a report or when other cards are drawn', async () => {
    const ed = await openLong('lights', 300);
    const reads = vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get');
    const field = within(cardNumbered(ed, 2)).getByPlaceholderText('Ex: Plafonnier, LED Strip...');
    fireEvent.change(field, { target: { value: 'Salon' } });
    expect((ed.state().loadedZones.get(1)!.data!.devices as any).lights[1].name).toBe('Salon');
    expect(reads).not.toHaveBeenCalled();

    report();
    expect(reads).toHaveBeenCalled();

    reads.mockClear();
    scrollTo(ed, LIST_TOP + 100 * FIRST_GUESS_PX);
    expect(drawn(ed)).toContain(101);
    expect(reads).toHaveBeenCalled();
  });

  it.each([
    ['added', '💡 Ajouter une lumière', 301, 301],
    ['moved up by a removal', 'Oui', 298, 299],
  ] as const)('measures a card %s on the report after the click, not in it', async (_, button, tall, count) => {
    // Cards measure 300 px but for the one at position `tall` after the click, which measures 500.
    const ed = await openLong('lights', 300);
    let clicked = false;
    vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockImplementation(function (this: HTMLElement) {
      if (!this.hasAttribute('data-window-key')) return 0;
      const n = Number(this.querySelector('.card-title')!.textContent!.split('#').pop());
      return clicked && n === tall ? 500 : 300;
    });
    report();
    const end = LIST_TOP + 300 * 300;
    scrollTo(ed, end);
    if (button === 'Oui')
      fireEvent.click(within(cardNumbered(ed, 1 + drawn(ed)[0]!)).getByRole('button', { name: '🗑️' }));
    report();
    const reads = vi.mocked(Object.getOwnPropertyDescriptor(HTMLElement.prototype, 'offsetHeight')!.get!);
    reads.mockClear();
    clicked = true;
    fireEvent.click(within(ed.panel()).getByRole('button', { name: button }));
    expect(drawn(ed)).toContain(tall);
    expect(reads).not.toHaveBeenCalled();
    report();
    expect(reads).toHaveBeenCalled();
    // Out of view again, the card's gap holds its own height, not the others'.
    scrollTo(ed, 0);
    expect(drawn(ed)).not.toContain(tall);
    expect(gapTotal(ed)).toBe((count - drawn(ed).length) * 300 + 200);
  });
});
