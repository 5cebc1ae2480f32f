// Real window: the lights panel of a zone of 1,000 lights (half RGB, joins empty, about 4,500
// issues), and the video panel of a mixed 1,000-device zone. Each action is timed in the page
// from its event's time stamp to a task queued from the next animation frame.
// Run: npx vitest bench --run -c vitest.e2e.config.ts tests/e2e/editors.bench.ts
// ORLUNE_BENCH_CPUS (a taskset list, e.g. "2,3") runs the editor on those CPUs only.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { By, Key } from 'selenium-webdriver';
import type { WebElement } from 'selenium-webdriver';
import { afterAll, bench, describe } from 'vitest';
import { emptyLight as light, fixedLabel as label } from '../../ui/model/fixtures';
import { benchCpus, startInFrench } from './harness';

// In the page: watchChanges() starts counting what changes in the document, by kind and place,
// and hands back the function that stops and says what it counted, sorted ("1x children of
// DIV.card-window: -DIV.card, 2x text of SPAN.badge.badge-error"), so that two runs' lines can be
// set side by side.
const WATCH_CHANGES = `
  const watchChanges = () => {
    const where = (node) => {
      const el = node.nodeType === 1 ? node : node.parentElement;
      return el ? el.tagName + (el.classList.length ? '.' + [...el.classList].join('.') : '') : '?';
    };
    const own = (node) => (node.nodeType === 1 ? where(node) : '#text');
    const nodes = (list, sign) => [...list].map((n) => sign + own(n)).join(' ');
    const changes = new Map();
    const count = (records) => {
      for (const r of records) {
        const key =
          r.type === 'attributes' ? 'attribute ' + r.attributeName + ' of ' + where(r.target)
          : r.type === 'characterData' ? 'text of ' + where(r.target)
          : ['children of ' + where(r.target) + ':', nodes(r.addedNodes, '+'), nodes(r.removedNodes, '-')].filter(Boolean).join(' ');
        changes.set(key, (changes.get(key) ?? 0) + 1);
      }
    };
    const watcher = new MutationObserver(count);
    watcher.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
    return () => {
      count(watcher.takeRecords());
      watcher.disconnect();
      return [...changes].sort(([a], [b]) => (a < b ? -1 : 1)).map(([key, n]) => n + 'x ' + key).join(', ') || 'none';
    };
  };`;

// The value at fraction q of the ascending values (0.5: the median, 1: the largest).
const quantile = (values: readonly number[], q: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? NaN;
};
const sum = (values: readonly number[]) => values.reduce((s, x) => s + x, 0);
const spread = (values: readonly number[]) =>
  `median ${quantile(values, 0.5).toFixed(1)} ms, p95 ${quantile(values, 0.95).toFixed(1)} ms, max ${quantile(values, 1).toFixed(1)} ms over ${values.length}`;

// The clock counts whole milliseconds here: means over the clicks say more than medians.
// `values`: per real click, delivery, listeners, wait for the frame, the frame.
function printParts(name: string, values: readonly number[][]) {
  const mean = (k: number) => (sum(values.map((v) => v[k]!)) / values.length).toFixed(1);
  console.log(
    `[real window] ${name}, real clicks, mean parts: delivery ${mean(0)} ms, listeners ${mean(1)} ms, wait for the frame ${mean(2)} ms, the frame ${mean(3)} ms (over ${values.length})`,
  );
  // Each with its place in the run (#1: the first click of its kind), which tells a click that
  // follows a long scroll from the others.
  const slowest = values
    .map((v, i) => ({ v, i }))
    .sort((a, b) => sum(b.v) - sum(a.v))
    .slice(0, 4);
  console.log(
    `[real window] ${name}, slowest: ${slowest.map(({ v, i }) => `#${i + 1} ` + v.map((x) => x.toFixed(0)).join('/')).join('  ')}`,
  );
}

const mixed = {
  lights: Array.from({ length: 300 }, (_, i) => light(i)),
  blinds: Array.from({ length: 200 }, (_, i) => ({ name: label('B', i), commands: { digital: { up: 1 } } })),
  audio_zones: Array.from({ length: 150 }, (_, i) => ({ name: label('A', i), commands: { ushort: { volume: 2 } } })),
  video_zones: Array.from({ length: 100 }, (_, i) => ({
    name: label('V', i),
    commands: { ushort: { source_select: null }, digital: {} },
    sources: [{ id: 1, name: 'S', icon: 'tv.fill', show_keypad: false }],
  })),
  hvac: Array.from({ length: 150 }, (_, i) => ({ name: label('H', i), commands: { ushort: {} } })),
  light_presets: Array.from({ length: 100 }, (_, i) => ({ name: label('P', i), join_id: null, icon: 'sun.max.fill' })),
};

const folder = mkdtempSync(join(tmpdir(), 'orlune-e2e-editors-bench-'));
const zones = [
  { id: 1, name: 'Lumieres', filename: 'lumieres', icon: 'house.fill' },
  { id: 2, name: 'Mixte', filename: 'mixte', icon: 'house.fill' },
];
writeFileSync(join(folder, 'zones.config.json'), JSON.stringify({ zones }, null, 2));
const zoneFile = (id: number, devices: unknown) => ({ zone_id: id, room_name: 'R', ws_url: 'ws://h', devices });
writeFileSync(
  join(folder, 'lumieres.json'),
  JSON.stringify(zoneFile(1, { lights: Array.from({ length: 1000 }, (_, i) => light(i)) }), null, 2),
);
writeFileSync(join(folder, 'mixte.json'), JSON.stringify(zoneFile(2, mixed), null, 2));

const app = await startInFrench(folder, { cpus: benchCpus() });
const run = <T>(body: string, ...args: unknown[]) => app.driver.executeScript(body, ...args) as Promise<T>;
await app.driver.findElement(By.css('.welcome-actions .btn-primary')).click();
await app.driver.wait(() => run('return document.querySelectorAll(".tree-zone").length === 2'), 60_000);

// Every input and click is timed to a task queued from the next frame, under the current label.
// A real click is also split: from its time stamp to its first listener (the engine's delivery),
// the listeners (the page's update, render and commit run in them), the wait for the next
// frame, and that frame until the task (style, layout, size reports, paint).
await run(`
  window.__times = {}; window.__splits = {}; window.__label = 'none'; window.__errors = [];
  window.addEventListener('error', (event) => window.__errors.push(String(event.message)));
  for (const type of ['input', 'click']) document.addEventListener(type, (event) => {
    const start = event.timeStamp, label = window.__label;
    requestAnimationFrame(() => setTimeout(() => (window.__times[label] ??= []).push(performance.now() - start)));
  }, true);
  let reached = 0;
  // What the second real click of each kind changes in the document, up to its frame.
  ${WATCH_CHANGES}
  window.__changes = {};
  const clicks = {};
  window.addEventListener('click', (event) => {
    reached = performance.now();
    const label = window.__label;
    if (label === 'none' || !event.isTrusted || (clicks[label] = (clicks[label] ?? 0) + 1) !== 2) return;
    const stop = watchChanges();
    requestAnimationFrame(() => (window.__changes[label] = stop()));
  }, true);
  window.addEventListener('click', (event) => {
    const label = window.__label, start = event.timeStamp, at = reached, end = performance.now();
    if (label === 'none' || !event.isTrusted) return;
    requestAnimationFrame(() => {
      const frame = performance.now();
      setTimeout(() => (window.__splits[label] ??= []).push([at - start, end - at, frame - end, performance.now() - frame]));
    });
  });
`);
const setLabel = (name: string) => run('window.__label = arguments[0]', name);

// The first element under `css` whose text holds `text`; the run stops, saying what the window
// showed, when there is none.
async function elementWith(css: string, text: string) {
  const button = await run<WebElement | null>(
    'return [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.includes(arguments[1])) ?? null',
    css,
    text,
  );
  if (button === null) {
    const shown = await run<string>(
      'return document.body.innerText.slice(0, 2000) + " | errors: " + window.__errors.join(" / ")',
    );
    throw new Error(`nothing under ${css} holds "${text}"; the window showed: ${shown}`);
  }
  return button;
}
async function clickText(css: string, text: string) {
  await realClick(await elementWith(css, text));
}
// A click waits until the panel has been still for a while after the scroll: the first click
// after a long scroll would otherwise measure the scroll's leftover drawing.
async function realClick(el: WebElement) {
  await run('arguments[0].scrollIntoView({ block: "center" })', el);
  await settle();
  await quiet();
  await el.click();
}
const settle = () =>
  app.driver.executeAsyncScript('const done = arguments[0]; requestAnimationFrame(() => setTimeout(done, 50));');
// A scroll redraws the list's window over several tasks (draw, measure, keep the anchor card in
// place, draw again): wait until the panel has not changed for a while.
const quiet = () =>
  app.driver.executeAsyncScript(`
    const done = arguments[0], main = document.querySelector('.main-content');
    let timer;
    const finish = () => { watcher.disconnect(); clearTimeout(cap); done(); };
    const watcher = new MutationObserver(() => { clearTimeout(timer); timer = setTimeout(finish, 300); });
    watcher.observe(main, { subtree: true, childList: true, attributes: true, characterData: true });
    timer = setTimeout(finish, 300);
    const cap = setTimeout(finish, 10000);`);
// Long lists draw only the cards near the viewport: scroll until the card (0-based position)
// is drawn, then take the field under its caption.
async function cardField(card: number, caption: string) {
  for (let attempt = 0; attempt < 30; attempt++) {
    const step = await run<number>(
      `const main = document.querySelector('.main-content');
       const cards = [...main.querySelectorAll('.card[data-testid="device-card"]')];
       const at = (c) => Number(c.querySelector('.card-title').textContent.split('#').pop()) - 1;
       const card = cards.find((c) => at(c) === arguments[0]);
       if (card) { card.scrollIntoView({ block: 'center' }); return 0; }
       const a = cards[0], b = cards[cards.length - 1];
       const each = at(b) > at(a) ? (b.getBoundingClientRect().top - a.getBoundingClientRect().top) / (at(b) - at(a)) : 400;
       main.scrollTop += (arguments[0] - at(a)) * each;
       return 1;`,
      card,
    );
    await settle();
    if (step === 0) break;
  }
  return run<WebElement>(
    `const card = [...document.querySelectorAll('.main-content .card[data-testid="device-card"]')]
       .find((c) => c.querySelector('.card-title').textContent.endsWith('#' + (arguments[0] + 1)));
     const l = [...card.querySelectorAll('label')].find((x) => x.textContent.trim() === arguments[1]);
     return document.getElementById(l.htmlFor);`,
    card,
    caption,
  );
}

async function openLights(zone: string) {
  await clickText('.tree-zone > .tree-item', zone);
  await setLabel(`open lights (${zone})`);
  await clickText('.tree-group .tree-item', 'Lumières');
  await app.driver.wait(
    () => run('return document.querySelectorAll(".main-content .card[data-testid=device-card]").length > 0'),
    60_000,
  );
  await settle();
  await setLabel('none');
}

async function keystrokes(name: string, element: WebElement, keys: string[]) {
  await setLabel(name);
  for (const key of keys) await element.sendKeys(key);
  await settle();
  await setLabel('none');
}

await openLights('Lumieres');
const join200 = Array.from({ length: 200 }, (_, i) => (i % 2 === 0 ? String((i / 2) % 10) : Key.BACK_SPACE));
await keystrokes('join keystroke', await cardField(500, 'Power ON'), join200);
// Letters typed, then taken away again, so the name keeps its length through the run.
const names200 = Array.from({ length: 200 }, (_, i) =>
  i % 2 === 0 ? String.fromCharCode(97 + ((i / 2) % 26)) : Key.BACK_SPACE,
);
await keystrokes('name keystroke', await cardField(500, 'Nom'), names200);
const CLICKS = 30;
await setLabel('add a light');
for (let i = 0; i < CLICKS; i++) {
  await realClick(await elementWith('.main-content .add-buttons .btn', 'Ajouter une lumière'));
}
await settle();
// As many deletes as adds: the p95 of 30 is the second slowest, not the slowest alone.
for (let i = 0; i < CLICKS; i++) {
  await setLabel('none');
  await run('document.querySelector(".main-content").scrollTop = 0');
  await settle();
  await realClick(
    await app.driver.findElement(By.css('.main-content .card[data-testid="device-card"] .card-header .btn-danger')),
  );
  await setLabel('delete the first card');
  await realClick(await elementWith('.main-content .delete-confirm .btn', 'Oui'));
  await settle();
}
await setLabel('none');
const failed = await run<string[]>('return window.__errors');
if (failed.length > 0) throw new Error(`the page failed: ${failed.join(' / ')}`);
await clickText('.tree-zone > .tree-item', 'Lumieres');
await openLights('Mixte');
await keystrokes('join keystroke (mixed zone)', await cardField(150, 'Power ON'), join200.slice(0, 100));

// Where a keystroke's time goes. The input event is dispatched in the page, where React handles
// it at once: the store's update (validation and counts), the render and commit, then the layout
// effects, whose first layout read forces style and layout. Layout reads (boxes, offsets,
// computed style) are timed while the event runs, so the split is: script before the first
// read, the forced layout with the reads, script after it, then style and layout left for the
// frame, then the rest of the frame (paint, the wait for it). Values alternate between two texts.
// A click is split the same way: 'add' clicks the first add button, 'delete' opens the first
// card's confirmation (untimed) and answers yes.
type Action = 'set' | 'input' | 'add' | 'delete';
async function breakdown(name: string, field: WebElement | null, values: string[], action: Action = 'input') {
  const parts = await app.driver.executeAsyncScript<number[][]>(
    `${WATCH_CHANGES}
     const [field, values, action, done] = arguments;
     const main = document.querySelector('.main-content');
     const buttonOf = (css, text) => [...main.querySelectorAll(css)].find((b) => b.textContent.includes(text));
     const fail = (e) => done([[String(e)]]);
     const later = (then) => requestAnimationFrame(() => setTimeout(() => { try { then(); } catch (e) { fail(e); } }));
     const prepare = (then) => {
       if (action !== 'delete') return then();
       main.scrollTop = 0;
       // The scroll redraws the window in a later task: wait for the first card.
       const open = (frames) => {
         const first = [...main.querySelectorAll('.card[data-testid="device-card"]')]
           .find((c) => c.querySelector('.card-title').textContent.endsWith('#1'));
         if (!first) return frames > 0 ? later(() => open(frames - 1)) : fail('the first card is not drawn');
         first.querySelector('.card-header .btn-danger').click();
         // Answered after a tenth of a second, sooner than anyone reads the question.
         setTimeout(() => later(then), 100);
       };
       later(() => open(60));
     };
     const act = (value) => {
       if (action === 'add') return main.querySelector('.add-buttons .btn').click();
       if (action === 'delete') return buttonOf('.delete-confirm .btn', 'Oui').click();
       set.call(field, value);
       if (action === 'input') field.dispatchEvent(new Event('input', { bubbles: true }));
     };
     const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
     let inEvent = false, first = -1, reads = 0;
     const timed = (fn) => function (...args) {
       if (!inEvent) return fn.apply(this, args);
       const t = performance.now();
       if (first < 0) first = t;
       try { return fn.apply(this, args); } finally { reads += performance.now() - t; }
     };
     const patched = [];
     const patch = (owner, key, getter) => {
       const d = Object.getOwnPropertyDescriptor(owner, key);
       patched.push([owner, key, d]);
       Object.defineProperty(owner, key, getter ? { ...d, get: timed(d.get) } : { ...d, value: timed(d.value) });
     };
     patch(Element.prototype, 'getBoundingClientRect');
     for (const key of ['offsetHeight', 'offsetWidth', 'offsetTop']) patch(HTMLElement.prototype, key, true);
     for (const key of ['clientHeight', 'scrollTop']) patch(Element.prototype, key, true);
     patch(window, 'getComputedStyle');
     const out = [];
     const step = (i) => {
       if (i === values.length) {
         for (const [owner, key, d] of patched) Object.defineProperty(owner, key, d);
         out.push(changed);
         return done(out);
       }
       prepare(() => timedStep(i).catch(fail));
     };
     // What the page changes in the document for one of them (the second).
     let changed = 'none', stopWatching;
     const timedStep = async (i) => {
       if (i === 1) stopWatching = watchChanges();
       first = -1; reads = 0; inEvent = true;
       const t0 = performance.now();
       act(values[i]);
       // A click's update runs in a microtask after its listener, as it does for a real click.
       await null; await null;
       const t1 = performance.now();
       if (i === 1) changed = stopWatching();
       inEvent = false;
       document.documentElement.getBoundingClientRect();
       (field ?? main).getBoundingClientRect();
       const t2 = performance.now();
       const before = first < 0 ? t1 - t0 : first - t0;
       requestAnimationFrame(() => setTimeout(() => {
         out.push([before, reads, t1 - t0 - before - reads, t2 - t1, performance.now() - t2]);
         step(i + 1);
       }));
     };
     step(0);`,
    field,
    values,
    action,
  );
  if (typeof parts[0]?.[0] === 'string') throw new Error(`${name}: ${String(parts[0][0])}`);
  const changed = parts.pop() as unknown as string;
  const median = (k: number) =>
    quantile(
      parts.map((p) => p[k]!),
      0.5,
    );
  const totals = parts.map(sum);
  const total = quantile(totals, 0.5);
  const p95 = quantile(totals, 0.95);
  console.log(
    `[real window] ${name}, median parts: script before layout ${median(0).toFixed(1)} ms, forced layout ${median(1).toFixed(1)} ms, script after ${median(2).toFixed(1)} ms, style and layout left ${median(3).toFixed(1)} ms, rest of the frame ${median(4).toFixed(1)} ms (total: median ${total.toFixed(1)} ms, p95 ${p95.toFixed(1)} ms over ${totals.length})`,
  );
  console.log(`[real window] ${name}, document changes of one: ${changed}`);
}

await openLights('Lumieres');
// The floor for this window: the field's text changes without the page hearing of it, so the
// frame holds only the engine's own work for a changed field.
// The name typed is the card's own with a letter more or less: the additions and removals
// above moved other records to this place, and a name that another card's label begins with
// would bring issue lines to both cards.
const renamed = async (field: WebElement) => {
  const own = await run<string>('return arguments[0].value', field);
  return Array.from({ length: 60 }, (_, i) => own + 'x'.repeat((i + 1) % 2));
};
const nameField = await cardField(500, 'Nom');
await breakdown('field text set without an input event', nameField, await renamed(nameField), 'set');
const alternate = (text: (i: number) => string) => Array.from({ length: 60 }, (_, i) => (i % 2 === 0 ? text(i) : ''));
await breakdown(
  'join keystroke',
  await cardField(500, 'Power ON'),
  alternate((i) => String(i)),
);
const typedName = await cardField(500, 'Nom');
await breakdown('name keystroke', typedName, await renamed(typedName));
await run('document.querySelector(".main-content .add-buttons").scrollIntoView({ block: "center" })');
await settle();
// What building a delete's new issues costs the engine by itself: 4,500 objects of an issue's
// shape, each with an id of its own, as validation builds them for the records a removal moved.
console.log(
  `[real window] floor, 4,500 issue objects built: ${await run<string>(`
    const time = (f) => { f(); const t = performance.now(); for (let k = 0; k < 50; k++) f(); return ((performance.now() - t) / 50).toFixed(2); };
    return time(() => {
      const out = [];
      for (let i = 0; i < 4500; i++) out.push({ id: 'lumieres-light-' + (i >> 2) + '-power_on', path: 'p', field: 'power_on', message: 'm', severity: 'error', zoneFilename: 'lumieres' });
      return out;
    });
  `)} ms (mean of 50)`,
);
await breakdown(
  'add a light',
  null,
  Array.from({ length: 20 }, () => ''),
  'add',
);
await breakdown(
  'delete the first card',
  null,
  Array.from({ length: 20 }, () => ''),
  'delete',
);
await run('document.querySelector(".error-badge-btn").click()');
await settle();
await breakdown(
  'join keystroke, issue panel open',
  await cardField(500, 'Power ON'),
  alternate((i) => String(i)),
);
const panelName = await cardField(500, 'Nom');
await breakdown('name keystroke, issue panel open', panelName, await renamed(panelName));
await keystrokes('join keystroke, issue panel open', await cardField(500, 'Power ON'), join200);
await keystrokes('name keystroke, issue panel open', await cardField(500, 'Nom'), names200);
await run('document.querySelector(".error-badge-btn").click()');
await settle();

const times = (await run('return window.__times')) as Record<string, number[]>;
for (const [name, values] of Object.entries(times)) {
  if (name === 'none') continue;
  console.log(`[real window] ${name}: ${spread(values)}`);
}

const splits = (await run('return window.__splits')) as Record<string, number[][]>;
const changes = (await run('return window.__changes')) as Record<string, string>;
for (const [name, values] of Object.entries(splits)) {
  printParts(name, values);
  console.log(`[real window] ${name}, real clicks, document changes of one: ${changes[name] ?? 'not seen'}`);
}

afterAll(async () => {
  await app.quit();
  rmSync(folder, { recursive: true, force: true });
});

describe('real window', () => {
  bench(
    'one join keystroke through WebDriver (round trip)',
    async () => {
      await (await cardField(150, 'Power ON')).sendKeys('1', Key.BACK_SPACE);
    },
    { iterations: 10, time: 0 },
  );
});
