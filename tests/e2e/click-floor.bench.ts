// The editor's click floors beside the bare program's. The floors of "add a light" and "delete
// the first card" (click-floors.ts: the visible change of the page's click made by plain DOM
// calls) are made in a copy of the editor's own document, taken from its window with the
// zone of 1,000 lights open, once in the editor's window and once in the bare program of
// bench/page-floor.c (the editor's rendering settings), in turns, each after the welcome screen
// of the editor's built page, each click given by xdotool to the same point of the window.
// Where the two agree, the engine's cost of that change is the same in any program, and what
// the editor's real click costs beyond it (editors.bench.ts) is its page's own script. Each
// round also times, in both programs, the whole window changed with the copy shown and with
// nothing shown, and the join field's floor; the run ends with what the machine charges for a
// window-sized buffer written the first time (bench/fresh-pages.c).
// Run: npx vitest bench --run -c vitest.e2e.config.ts tests/e2e/click-floor.bench.ts
// ORLUNE_CLICK_ROUNDS (default 2) turns of each program, ORLUNE_CLICKS (default 30) clicks of each
// kind in a turn, ORLUNE_CLICK_ADDS (default 15) lights added before the copy is taken,
// ORLUNE_PAGE_DIR the editor's built page (default: the page folder beside the executable),
// ORLUNE_BENCH_CPUS (a taskset list) the CPUs both programs run on.
import { execFileSync, spawn } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { By } from 'selenium-webdriver';
import { afterAll, bench, describe, inject } from 'vitest';
import { emptyLight as light } from '../../ui/model/fixtures';
import { OVERSCAN_PX } from '../../ui/shared/windowing';
import { FLOOR_SCRIPT, LINE_FLOOR_SCRIPT, printParts, spread } from './click-floors';
import { until, xdotool } from './desktop';
import { benchCpus, builtExecutable, onCpus, startApp, startInFrench } from './harness';

const ROUNDS = Number(process.env.ORLUNE_CLICK_ROUNDS ?? 2);
const CLICKS = Number(process.env.ORLUNE_CLICKS ?? 30);
const ADDS = Number(process.env.ORLUNE_CLICK_ADDS ?? 15);
const CPUS = benchCpus();
const pause = (ms: number) => new Promise((r) => setTimeout(r, ms));

const work = mkdtempSync(join(tmpdir(), 'orlune-click-floor-'));
const folder = join(work, 'project');
mkdirSync(folder);
writeFileSync(
  join(folder, 'zones.config.json'),
  JSON.stringify({ zones: [{ id: 1, name: 'Lumieres', filename: 'lumieres', icon: 'house.fill' }] }),
);
writeFileSync(
  join(folder, 'lumieres.json'),
  JSON.stringify({
    zone_id: 1,
    room_name: 'R',
    ws_url: 'ws://h',
    devices: { lights: Array.from({ length: 1000 }, (_, i) => light(i)) },
  }),
);
const bare = join(work, 'page-floor');
const cflags = execFileSync('pkg-config', ['--cflags', '--libs', 'gtk+-3.0', 'webkit2gtk-4.1'])
  .toString()
  .trim()
  .split(/\s+/);
execFileSync('cc', ['-std=c11', '-O2', '-o', bare, 'bench/page-floor.c', ...cflags]);
// The editor's built page: its welcome screen comes first in both programs.
const builtPage =
  process.env.ORLUNE_PAGE_DIR ??
  join(dirname(resolve(process.env.ORLUNE_EXE ?? builtExecutable('orlune-configurator'))), 'page');
// The welcome screen is drawn for this long before the copy is written in, in both programs.
const WELCOME_MS = 1500;

type Kind = 'add' | 'delete';
const NAMES: Record<Kind, string> = { add: 'a card added at the end', delete: 'the first card removed' };

// The document as the editor's window shows it: its markup without scripts (nor the icon's
// link), its stylesheet inline, adjacent text nodes kept apart by empty comments, the panel's
// scroll position and the point of the button.
interface Copy {
  html: string;
  scroll: number;
  x: number;
  y: number;
}

const editor = await startInFrench(folder, { cpus: CPUS });
const run = <T>(body: string, ...args: unknown[]) => editor.driver.executeScript(body, ...args) as Promise<T>;
const still = () =>
  editor.driver.executeAsyncScript('const done = arguments[0]; requestAnimationFrame(() => setTimeout(done, 500));');
await editor.driver.findElement(By.css('.welcome-actions .btn-primary')).click();
await editor.driver.wait(() => run('return document.querySelectorAll(".tree-zone").length === 1'), 60_000);
await editor.driver.findElement(By.css('.tree-zone > .tree-item')).click();
await editor.driver.wait(() => run('return document.querySelectorAll(".tree-group .tree-item").length > 0'), 10_000);
await run(
  `[...document.querySelectorAll('.tree-group .tree-item')].find((e) => e.textContent.includes('Lumières')).click()`,
);
await editor.driver.wait(
  () => run('return document.querySelectorAll(".main-content .card-window > .card").length > 0'),
  60_000,
);

async function copyOf(button: string, text: string): Promise<Copy> {
  await still();
  return editor.driver.executeAsyncScript<Copy>(
    `const [css, text, done] = arguments;
     const main = document.querySelector('.main-content');
     const button = [...main.querySelectorAll(css)].find((b) => b.textContent.includes(text));
     const box = button.getBoundingClientRect();
     const link = document.querySelector('link[rel="stylesheet"]');
     fetch(link.href).then((r) => r.text()).then((sheet) => {
       const doc = document.documentElement.cloneNode(true);
       for (const s of doc.querySelectorAll('script, link:not([rel="stylesheet"])')) s.remove();
       // Text that the page keeps in several nodes stays so once parsed again.
       const texts = document.createTreeWalker(doc, NodeFilter.SHOW_TEXT);
       for (let t = texts.nextNode(); t; t = texts.nextNode())
         if (t.previousSibling?.nodeType === Node.TEXT_NODE) t.before(document.createComment(''));
       const style = document.createElement('style');
       style.textContent = sheet;
       doc.querySelector('link[rel="stylesheet"]').replaceWith(style);
       done({ html: '<!DOCTYPE html>' + doc.outerHTML, scroll: main.scrollTop,
              x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) });
     });`,
    button,
    text,
  );
}
await run('document.querySelector(".main-content .add-buttons").scrollIntoView({ block: "center" })');
// Lights added first, as in the editors benchmark's clicks (ORLUNE_CLICK_ADDS, default 15, half
// of its 30): the zone is unsaved (its mark pulses in the header), and a card added shows the
// issues of every namesake before it, as its added cards do.
for (let i = 0; i < ADDS; i++) {
  await still();
  await editor.driver.findElement(By.css('.main-content .add-buttons .btn')).click();
  await run('document.querySelector(".main-content .add-buttons").scrollIntoView({ block: "center" })');
}
const copies = {} as Record<Kind, Copy>;
copies.add = await copyOf('.add-buttons .btn', 'Ajouter une lumière');
await run('document.querySelector(".main-content").scrollTop = 0');
await still();
await editor.driver
  .findElement(By.css('.main-content .card[data-testid="device-card"] .card-header .btn-danger'))
  .click();
copies.delete = await copyOf('.delete-confirm .btn', 'Oui');
await editor.quit();

// The copy's own script: the panel scrolled back to where it was, the floor planned before each
// click and undone once its frame is timed (polled from the button press, as the editors
// benchmark undoes it once the click has been sent), the figures handed back in the title.
// A copy with `script` run at its end, once the panel is scrolled back to where it was.
const withScript = (copy: Copy, script: string) =>
  copy.html.replace(
    /<\/body>/,
    `<script>document.querySelector('.main-content').scrollTop = ${copy.scroll};
     ${script.replace(/<\//g, '<\\/')}</script></body>`,
  );

function page(kind: Kind): string {
  const script = `
    (function () { ${FLOOR_SCRIPT} }).call(window, ${OVERSCAN_PX});
    const name = ${JSON.stringify(NAMES[kind])}, kind = ${JSON.stringify(kind)};
    // One click's figures at a time: a long title is cut short on its way to the program.
    const report = () => {
      const { times, parts, changed } = window.__floorResults[name];
      const last = times.length - 1;
      document.title = 'FLOOR ' + JSON.stringify({ count: times.length, time: times[last], parts: parts[last], changed });
    };
    const next = () => { window.__floorPlan(name, kind); report(); };
    window.addEventListener('mouseup', () => {
      const poll = () => (window.__floorResults[name].pending ? setTimeout(poll, 20) : window.__floorUndo(name, next));
      setTimeout(poll, 20);
    }, true);
    requestAnimationFrame(() => setTimeout(next, 100));`;
  return withScript(copies[kind], script);
}

interface Figures {
  times: number[];
  parts: number[][];
  changed: string;
}
interface Report {
  count: number;
  time: number;
  parts: number[];
  changed: string;
}
const parse = (title: string): Report | undefined =>
  title.startsWith('FLOOR ') ? (JSON.parse(title.slice(6)) as Report) : undefined;

// The window's X id, once it is mapped.
function windowNamed(title: string): string | undefined {
  try {
    return xdotool('search', '--onlyvisible', '--name', `^${title}$`).split('\n')[0] || undefined;
  } catch {
    return undefined;
  }
}

// Clicks the copy's button `CLICKS` times, the pointer resting on it between clicks (as after the
// editors benchmark's WebDriver clicks), and gathers what the page reported after each.
async function clicks(window: string, kind: Kind, title: () => Promise<string>): Promise<Figures> {
  const id = await until(`the window ${window}`, () => windowNamed(window));
  await until('the copy of the editor', async () => parse(await title()));
  xdotool('mousemove', '--window', id, String(copies[kind].x), String(copies[kind].y));
  await pause(500);
  const figures: Figures = { times: [], parts: [], changed: 'none' };
  for (let i = 0; i < CLICKS; i++) {
    xdotool('click', '1');
    // Asked once the click's frame is long past: a WebDriver call runs in the page.
    await pause(400);
    const report = await until(`click ${i + 1}`, async () => {
      const seen = parse(await title());
      return seen && seen.count > i ? seen : undefined;
    });
    figures.times.push(report.time);
    figures.parts.push(report.parts);
    figures.changed = report.changed;
  }
  return figures;
}

// The copy shown in the editor's window (after its own welcome screen), handed to `collect`
// with the window's title and a way to read the page's title.
async function inEditor<T>(html: string, collect: (window: string, title: () => Promise<string>) => Promise<T>) {
  const app = await startApp({ cpus: CPUS });
  try {
    await app.waitForPage();
    await pause(WELCOME_MS);
    await app.driver.executeScript('document.open(); document.write(arguments[0]); document.close();', html);
    return await collect('Orlune Configurator', () => app.driver.getTitle());
  } finally {
    await app.quit();
  }
}

// The bare program serves a copy of the editor's built page whose index.html, without its
// script, shows the welcome screen and then writes the copy in, as the editor's window is made to.
async function inBare<T>(html: string, collect: (window: string, title: () => Promise<string>) => Promise<T>) {
  const dir = mkdtempSync(join(work, 'page-'));
  cpSync(builtPage, dir, { recursive: true });
  const index = readFileSync(join(dir, 'index.html'), 'utf8')
    .replace(/<script type="module"[^>]*><\/script>/, '')
    .replace(
      '</body>',
      `<script>const html = ${JSON.stringify(html).replace(/</g, '\\u003c')};
       addEventListener('load', () => setTimeout(() => { document.open(); document.write(html); document.close(); }, ${WELCOME_MS}));</script></body>`,
    );
  writeFileSync(join(dir, 'index.html'), index);
  const [command, ...args] = onCpus([bare], CPUS);
  const child = spawn(command, args, {
    env: {
      ...process.env,
      DISPLAY: inject('display'),
      HOME: work,
      GSETTINGS_BACKEND: 'memory',
      WEBKIT_DISABLE_COMPOSITING_MODE: '1',
      GDK_GL: 'disable',
      PAGE_FLOOR_DIR: dir,
      PAGE_FLOOR_TITLES: '1',
    },
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  let title = '';
  child.stdout.setEncoding('utf8');
  let pending = '';
  child.stdout.on('data', (chunk: string) => {
    pending += chunk;
    const lines = pending.split('\n');
    pending = lines.pop()!;
    for (const line of lines) if (line.startsWith('TITLE ')) title = line.slice(6);
  });
  try {
    return await collect('page-floor', async () => title);
  } finally {
    if (child.exitCode === null) {
      const exited = new Promise((r) => child.once('exit', r));
      child.kill();
      await exited;
    }
  }
}

// What the engine's frame costs when the whole window changes: the root's background set and
// set back, each timed from the change to a task queued from the next frame, with the copy (the
// added card's) as shown and then with nothing shown but that background. Where the two agree,
// a frame's cost follows the area it changes, not what it draws there. Then the join field's
// floor.
const REPAINTS = 30;
const LINE_CHANGES = 60;
interface EngineFigures {
  shown: number[];
  blank: number[];
  line: number[];
}
const enginePage = () =>
  withScript(
    copies.add,
    `
      const main = document.querySelector('.main-content');
      const root = document.documentElement.style, out = { shown: [], blank: [], line: [] };
      const report = () => (document.title = 'ENGINE ' + JSON.stringify(out));
      // A fault stops the run with its reason.
      addEventListener('error', (event) => (document.title = 'ENGINE ' + JSON.stringify({ error: String(event.message) })));
      const hide = document.createElement('style');
      hide.textContent = 'body * { visibility: hidden !important }';
      // On the last card drawn (the one above the add button), its field in the middle of the panel.
      const lineFloor = () => {
        const card = [...main.querySelectorAll('.card-window > .card')].pop();
        const label = [...card.querySelectorAll('label')].find((l) => l.textContent.trim() === 'Power ON');
        document.getElementById(label.htmlFor).scrollIntoView({ block: 'center' });
        const at = Number(card.querySelector('.card-title').textContent.split('#').pop()) - 1;
        setTimeout(() => (function () { ${LINE_FLOOR_SCRIPT} }).call(window, at, ${LINE_CHANGES}, (times) => {
          out.line = times;
          report();
        }), 500);
      };
      const step = (i) => {
        if (i === 2 * ${REPAINTS}) {
          hide.remove();
          return void lineFloor();
        }
        if (i === ${REPAINTS}) document.head.append(hide);
        const t0 = performance.now();
        root.backgroundColor = i % 2 ? '' : '#0a0a0b';
        requestAnimationFrame(() => setTimeout(() => {
          (i < ${REPAINTS} ? out.shown : out.blank).push(performance.now() - t0);
          // Apart, so that no frame waits for another.
          setTimeout(() => step(i + 1), 50);
        }));
      };
      setTimeout(() => step(0), 500);`,
  );
const engineFigures = async (_window: string, title: () => Promise<string>): Promise<EngineFigures> =>
  until(
    "the copy's own figures",
    async () => {
      const seen = await title();
      if (!seen.startsWith('ENGINE ')) return undefined;
      const figures = JSON.parse(seen.slice('ENGINE '.length)) as EngineFigures & { error?: string };
      if (figures.error !== undefined) throw new Error(`the copy's own timing failed: ${figures.error}`);
      return figures;
    },
    60_000,
  );

const results: Record<string, Figures[]> = {};
const add = (name: string, figures: Figures) => (results[name] ??= []).push(figures);
const engineRuns: Record<string, EngineFigures[]> = {};
const collectClicks = (kind: Kind) => (window: string, title: () => Promise<string>) => clicks(window, kind, title);
for (let round = 0; round < ROUNDS; round++) {
  for (const kind of ['add', 'delete'] as const) {
    add(`floor in the editor's window, ${NAMES[kind]}`, await inEditor(page(kind), collectClicks(kind)));
    add(`floor in the bare program, ${NAMES[kind]}`, await inBare(page(kind), collectClicks(kind)));
  }
  (engineRuns["the editor's window"] ??= []).push(await inEditor(enginePage(), engineFigures));
  (engineRuns['the bare program'] ??= []).push(await inBare(enginePage(), engineFigures));
}
for (const [name, runs] of Object.entries(results)) {
  const times = runs.flatMap((r) => r.times);
  console.log(`[real window] ${name}: ${spread(times)}`);
  printParts(
    name,
    runs.flatMap((r) => r.parts),
  );
  console.log(`[real window] ${name}, document changes of one: ${runs[0]!.changed}`);
}
for (const [name, runs] of Object.entries(engineRuns)) {
  console.log(`[real window] whole window changed in ${name}, as shown: ${spread(runs.flatMap((r) => r.shown))}`);
  console.log(`[real window] whole window changed in ${name}, nothing shown: ${spread(runs.flatMap((r) => r.blank))}`);
  console.log(
    `[real window] floor in ${name}, a join field emptied and filled: ${spread(runs.flatMap((r) => r.line))}`,
  );
}
// What the machine charges for the fresh pages of a window-sized buffer (bench/fresh-pages.c).
const fresh = join(work, 'fresh-pages');
execFileSync('cc', ['-std=c11', '-O2', '-o', fresh, 'bench/fresh-pages.c']);
const pages = JSON.parse(execFileSync(fresh).toString()) as Record<string, number>;
console.log(
  `[machine] a window-sized buffer (${pages.pages} pages) written for the first time: ${pages.shared_first_ms} ms shared, ${pages.private_first_ms} ms private; written again: ${pages.shared_again_ms} ms; read through a second mapping: ${pages.mapped_read_ms} ms`,
);

afterAll(() => rmSync(work, { recursive: true, force: true }));

describe('real window', () => {
  bench('figures printed above', () => {}, { iterations: 1, time: 0 });
});
