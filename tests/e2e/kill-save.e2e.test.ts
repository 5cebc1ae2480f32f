// A save cut short by SIGKILL never leaves a torn file. A 200-zone project is opened in the real
// window, every zone's WebSocket URL and one zone's icon are changed through the page's own
// fields, Save is clicked and the application is killed at a random moment of the save. Every
// file must then hold, byte for byte, its text from before or the text the page writes, the files
// written must be the first ones of the save's order, and the next launch must open every zone.
//
// The kill moment: a random number k of files already replaced (0 to 201, counted as the renamed
// files appear in the folder), then a random part of one file's time in that save (from its first
// temporary file to the k-th rename, divided by k). ORLUNE_KILL_LOOPS sets the number of kills
// (default 10), ORLUNE_KILL_SEED the random seed (printed with the summary).
import {
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  watch,
  writeFileSync,
  type FSWatcher,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { parseJson, stringifyJson, withMember } from '../../ui/model';
import { startApp, type AppSession } from './harness';
import { findAppPid, processTree, waitGone } from './procs';

const ZONES = 200;
const LOOPS = Number(process.env.ORLUNE_KILL_LOOPS ?? 10);
const SEED = Number(process.env.ORLUNE_KILL_SEED ?? Math.floor(Math.random() * 2 ** 31));
const CONFIG = 'zones.config.json';
const TEMP_FILE = /^\..+\.json\.[0-9a-f]{16}\.tmp$/;

const folder = mkdtempSync(join(tmpdir(), 'orlune-e2e-kill-'));
const zoneFile = (n: number) => `zone-${String(n).padStart(3, '0')}.json`;
/** The order in which Save writes: the zone list first, then the zones in list order. */
const saveOrder = [CONFIG, ...Array.from({ length: ZONES }, (_, i) => zoneFile(i + 1))];

// mulberry32: small, seedable, good enough to spread kill moments.
function random(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const rand = random(SEED);

function zoneData(n: number) {
  const j = n * 20;
  return {
    zone_id: n,
    room_name: `Zone ${n}`,
    ws_url: `ws://10.0.0.${n % 250}:9494/server`,
    devices: {
      lights: [
        {
          name: 'Plafond',
          is_rgb: false,
          commands: { digital: { power_on: j, power_off: j + 1 }, ushort: { intensity: j + 2 } },
        },
        {
          name: 'Ruban',
          is_rgb: true,
          commands: {
            digital: { power_on: j + 3, power_off: j + 4 },
            ushort: { intensity: j + 5, red: j + 6, green: j + 7, blue: j + 8 },
          },
        },
      ],
      light_presets: [{ name: 'Soir', join_id: j + 9, icon: 'moon.stars.fill' }],
      blinds: [{ name: 'Store', commands: { digital: { up: j + 10, stop: j + 11, down: j + 12 } } }],
      audio_zones: [{ name: 'Audio', commands: { digital: { mute_toggle: j + 13 }, ushort: { volume: j + 14 } } }],
      video_zones: [],
      hvac: [{ name: 'Clim', commands: { ushort: { setpoint_temperature: j + 15, current_temperature: j + 16 } } }],
      global: { commands: { digital: { power_on: j + 17, power_off: j + 18 } } },
    },
  };
}

/** A hand-written project: four-space indentation and a final newline, unlike the page's form. */
function writeProject() {
  mkdirSync(folder, { recursive: true });
  const zones = Array.from({ length: ZONES }, (_, i) => ({
    id: i + 1,
    name: `Zone ${i + 1}`,
    filename: zoneFile(i + 1).slice(0, -'.json'.length),
    icon: 'house.fill',
  }));
  writeFileSync(join(folder, CONFIG), `${JSON.stringify({ zones }, null, 4)}\n`);
  for (let i = 0; i < ZONES; i++)
    writeFileSync(join(folder, zoneFile(i + 1)), `${JSON.stringify(zoneData(i + 1), null, 4)}\n`);
}

const read = (name: string) => readFileSync(join(folder, name), 'utf8');
const leftovers = () => readdirSync(folder).filter((f) => TEMP_FILE.test(f));
const wsUrl = (loop: number, n: number) => `ws://10.${loop % 250}.${Math.floor(n / 250)}.${n % 250}:9494/loop-${loop}`;
const editedIcon = (loop: number) => `sofa.fill.${loop}`;

/** What Save must write after `loop`'s edits, computed from the files as they stand now. */
function expectedTexts(loop: number): Map<string, { old: string; next: string }> {
  const out = new Map<string, { old: string; next: string }>();
  const oldConfig = read(CONFIG);
  const config = parseJson(oldConfig) as { zones: object[] };
  const zones = config.zones.map((e, i) => (i === 0 ? withMember(e, 'icon', editedIcon(loop)) : e));
  out.set(CONFIG, { old: oldConfig, next: stringifyJson(withMember(config, 'zones', zones)) });
  for (let i = 0; i < ZONES; i++) {
    const old = read(zoneFile(i + 1));
    out.set(zoneFile(i + 1), {
      old,
      next: stringifyJson(withMember(parseJson(old) as object, 'ws_url', wsUrl(loop, i + 1))),
    });
  }
  return out;
}

let app: AppSession | undefined;

function script<T>(body: string, ...args: unknown[]): Promise<T> {
  return app!.driver.executeScript(body, ...args) as Promise<T>;
}

async function until(body: string, timeoutMs = 30_000) {
  await app!.driver.wait(() => script<boolean>(body), timeoutMs, `waiting for: ${body}`);
}

/** Starts the application, opens the project and waits until every zone file is loaded. */
async function openProject(): Promise<void> {
  app = await startApp({ env: { ORLUNE_TEST_FOLDER_PICK: folder } });
  await app.waitForPage();
  await until('return !!document.querySelector(".welcome-actions .btn-primary")');
  await script('document.querySelector(".welcome-actions .btn-primary").click()');
  await until(`return document.querySelectorAll(".tree-zone").length === ${ZONES}`);
  // The loaded zones arrive in one change once every file has been read: the last zone's page
  // shows its fields only then.
  await script(`document.querySelectorAll(".tree-zone > .tree-item")[${ZONES - 1}].click()`);
  await until('return !!document.querySelector(".main-content input[placeholder^=\'Ex: wss://\']")');
}

/** Titles of the load-error marks in the tree (one per zone whose file did not load). */
const loadErrors = () =>
  script<string[]>('return [...document.querySelectorAll(".tree-zone .badge-error[title]")].map((b) => b.title)');

// Edits through the page's own controls, as typing would reach them: each zone is picked in the
// tree, its URL field gets the new value and an input event (React's onChange), then the first
// entry's icon on the zone list. All in one script, so 200 zones cost seconds rather than minutes.
const EDIT_SCRIPT = `
  const [urls, icon, done] = arguments;
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
  // React renders an update from a click or an input event in a microtask: waiting for
  // microtasks first skips the frames a task boundary would let the engine paint.
  const tick = () => new Promise((r) => { const c = new MessageChannel(); c.port1.onmessage = () => r(); c.port2.postMessage(0); });
  const waitFor = async (what, get) => {
    for (let i = 0; i < 20000; i++) {
      const v = get();
      if (v) return v;
      await (i < 20 ? Promise.resolve() : tick());
    }
    throw new Error('timed out waiting for ' + what);
  };
  const type = async (input, text) => {
    setValue.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
    await waitFor('the field to show ' + text, () => input.isConnected && input.value === text);
  };
  (async () => {
    for (let i = 0; i < urls.length; i++) {
      document.querySelectorAll('.tree-zone > .tree-item')[i].click();
      const field = await waitFor('zone ' + (i + 1), () => {
        const room = document.querySelector('.main-content input[placeholder="Ex: Salon"]');
        return room && room.value === 'Zone ' + (i + 1) && document.querySelector('.main-content input[placeholder^="Ex: wss://"]');
      });
      await type(field, urls[i]);
    }
    document.querySelector('.sidebar-content > .tree-item').click();
    const form = await waitFor('the zone list', () => document.querySelector('.main-content .card:not(.card-add) .zone-form'));
    await type(form.querySelectorAll('input')[3], icon);
    await waitFor('the unsaved mark', () => document.querySelector('.unsaved-indicator'));
    done(null);
  })().catch((e) => done(String(e)));
`;

async function editEverything(loop: number): Promise<void> {
  const urls = Array.from({ length: ZONES }, (_, i) => wsUrl(loop, i + 1));
  expect(await app!.driver.executeAsyncScript(EDIT_SCRIPT, urls, editedIcon(loop))).toBeNull();
}

const clickSave = () => script('document.querySelector(".header-actions > button:last-of-type").click()');

/**
 * Follows a save in the folder: `onStart` at its first sign (the first temporary file), then
 * `onReplaced` for every file replaced (a rename onto a visible name), with its count.
 */
function watchSave(onStart: (at: number) => void, onReplaced: (count: number, at: number) => void): FSWatcher {
  let count = 0;
  let started = false;
  return watch(folder, (_event, name) => {
    const at = performance.now();
    if (!started) {
      started = true;
      onStart(at);
    }
    if (name && !name.startsWith('.') && name.endsWith('.json')) onReplaced(++count, at);
  });
}

interface Outcome {
  /** Files seen replaced when the kill was due. */
  target: number;
  newFiles: number;
  tempFiles: number;
}
const outcomes: Outcome[] = [];
/** One file's share of the save time, as last seen. */
let perFileMs = 5;
let tempFilesAfterFullSave: number | undefined;
const started = Date.now();

afterAll(async () => {
  await app?.quit().catch(() => {});
  rmSync(folder, { recursive: true, force: true });
  const mid = outcomes.filter((o) => o.newFiles > 0 && o.newFiles < saveOrder.length).length;
  const none = outcomes.filter((o) => o.newFiles === 0).length;
  const all = outcomes.filter((o) => o.newFiles === saveOrder.length).length;
  process.stdout.write(
    `kill-save: seed ${SEED}, ${outcomes.length} kills: ${mid} mid-save (some files new, some old), ${none} before ` +
      `the first file, ${all} after the last; files replaced when the kill was due / new after it [${outcomes.map((o) => `${o.target}/${o.newFiles}`).join(' ')}]; ` +
      `hidden temp files after each kill [${outcomes.map((o) => o.tempFiles).join(' ')}], ` +
      `after the full save ${tempFilesAfterFullSave ?? '-'}; ${((Date.now() - started) / 1000).toFixed(0)} s\n`,
  );
});

writeProject();

describe('SIGKILL during Save', () => {
  for (let loop = 0; loop < LOOPS; loop++) {
    it(`kill ${loop + 1} of ${LOOPS}: every file is its old or its new text`, async () => {
      await openProject();
      // Every launch after a kill is also the reopening check of that kill.
      expect(await loadErrors()).toEqual([]);
      const texts = expectedTexts(loop);
      await editEverything(loop);

      const pid = findAppPid(app!.exe, app!.home);
      expect(pid).not.toBeNull();
      const tree = processTree(pid!);
      const target = Math.floor(rand() * (saveOrder.length + 1));
      const fraction = rand();
      let killed = false;
      const kill = () => {
        if (killed) return;
        killed = true;
        process.kill(pid!, 'SIGKILL');
      };
      let startAt = 0;
      const watcher = watchSave(
        (at) => {
          startAt = at;
          if (target === 0) setTimeout(kill, fraction * perFileMs);
        },
        (count, at) => {
          if (count !== target) return;
          // Somewhere inside the next file's write: a part of one file's time so far.
          perFileMs = (at - startAt) / count;
          setTimeout(kill, fraction * perFileMs);
        },
      );
      try {
        await clickSave();
        const until = Date.now() + 60_000;
        while (!killed && Date.now() < until) await new Promise((r) => setTimeout(r, 5));
        expect(killed).toBe(true);
      } finally {
        watcher.close();
      }
      // The engine's web and network processes end with their UI process.
      expect(await waitGone(tree, 10_000)).toEqual([]);
      await app!.quit().catch(() => {});
      app = undefined;

      const states = saveOrder.map((name) => {
        const text = read(name);
        const t = texts.get(name)!;
        return text === t.next ? 'new' : text === t.old ? 'old' : 'torn';
      });
      expect(saveOrder.filter((_, i) => states[i] === 'torn')).toEqual([]);
      const newFiles = states.filter((s) => s === 'new').length;
      // Save writes one file after the other: what is new is the start of its order.
      expect(states.slice(0, newFiles).every((s) => s === 'new')).toBe(true);
      outcomes.push({ target, newFiles, tempFiles: leftovers().length });
    });
  }

  it('opens every zone after the last kill, and a full save writes every file and clears the leftovers', async () => {
    await openProject();
    expect(await loadErrors()).toEqual([]);
    const texts = expectedTexts(LOOPS);
    await editEverything(LOOPS);
    await clickSave();
    await until('return !!document.querySelector(".toast")', 60_000);
    for (const name of saveOrder) expect(read(name), name).toBe(texts.get(name)!.next);
    tempFilesAfterFullSave = leftovers().length;
    // Each file's own successful save removes the temporaries that killed saves left beside it.
    expect(leftovers()).toEqual([]);
  });
});
