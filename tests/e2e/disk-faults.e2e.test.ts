// Saving onto a full and onto a read-only disk in the real window: a project on a small tmpfs,
// Save shows the system's failure and leaves every file byte for byte as it was; once the fault
// is gone the next Save writes. Mounting needs root (as in CI); where it is refused the file is
// skipped with the reason, never failed.
import { execFileSync } from 'node:child_process';
import {
  closeSync,
  mkdirSync,
  mkdtempSync,
  openSync,
  readFileSync,
  readdirSync,
  rmSync,
  writeFileSync,
  writeSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startInFrench, type AppSession } from './harness';
import { labelled } from './page';

const root = mkdtempSync(join(tmpdir(), 'orlune-e2e-disk-'));
const project = join(root, 'project');
const filler = join(project, 'filler.bin');
mkdirSync(project);

let mounted = false;

function run(cmd: string, args: string[]): string | null {
  try {
    execFileSync(cmd, args, { stdio: 'pipe' });
    return null;
  } catch (e) {
    const err = e as { stderr?: Buffer; message: string };
    return (err.stderr?.toString() || err.message).trim();
  }
}

function unmount(): void {
  if (!mounted) return;
  // Lazily when busy: the window has gone by now, but a stray reader must not keep it mounted.
  if (run('umount', [project]) !== null) run('umount', ['-l', project]);
  mounted = false;
}

// 512 KiB: small enough to fill in a moment, large enough for the project and its temporaries.
const mountError = run('mount', ['-t', 'tmpfs', '-o', 'size=512k,mode=0755', 'tmpfs', project]);
mounted = mountError === null;
if (!mounted) {
  console.warn(`disk-faults: skipped, no tmpfs can be mounted here: ${mountError}`);
  // A file whose tests are all skipped runs no hook: nothing else would remove the folder.
  rmSync(root, { recursive: true, force: true });
}
// A worker that dies skips afterAll; the mount must not outlive it either.
process.once('exit', unmount);
afterAll(() => {
  unmount();
  rmSync(root, { recursive: true, force: true });
});

const zonesConfig = JSON.stringify(
  { zones: [{ id: 1, name: 'Salon', filename: 'Salon', icon: 'house.fill' }] },
  null,
  2,
);
const zone = (room: string) =>
  JSON.stringify({ zone_id: 1, room_name: room, ws_url: 'ws://192.168.1.20:9494/server', devices: {} }, null, 2);

let app: AppSession;

function script<T>(body: string, ...args: unknown[]): Promise<T> {
  return app.driver.executeScript(body, ...args) as Promise<T>;
}

async function until(body: string, ...args: unknown[]) {
  await app.driver.wait(() => script<boolean>(body, ...args), 15_000, `waiting for: ${body}`);
}

async function clickText(css: string, text: string) {
  const found = await script<boolean>(
    `const el = [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.includes(arguments[1]));
     if (el) el.click();
     return !!el;`,
    css,
    text,
  );
  if (!found) throw new Error(`nothing matches ${css} with "${text}"`);
}

/** Types `more` after the zone's room name, then shows the zone list, where the store's error is. */
async function extendRoom(more: string): Promise<string> {
  await clickText('.tree-zone > .tree-item', 'Salon');
  await until('return !!document.querySelector(".device-summary")');
  const input = await labelled(app.driver, 'Nom de la pièce', '.main-content');
  const room = (await input.getAttribute('value')) + more;
  await input.sendKeys(more);
  await until('return arguments[0].value === arguments[1]', input, room);
  await clickText('.sidebar-content > .tree-item', 'zones.config');
  await until('return !!document.querySelector(".unsaved-indicator")');
  return room;
}

async function save() {
  await clickText('.header-actions .btn', '💾');
}

const shownError = () =>
  script<string | null>('return document.querySelector(".main-content .card-error p")?.textContent ?? null');

/** Every file of the project but the filler, by name: a temporary left behind shows here too. */
function files(): Record<string, Buffer> {
  const out: Record<string, Buffer> = {};
  for (const name of readdirSync(project).sort()) {
    if (name !== 'filler.bin') out[name] = readFileSync(join(project, name));
  }
  return out;
}

const texts = () => Object.fromEntries(Object.entries(files()).map(([name, bytes]) => [name, bytes.toString('utf8')]));

/** Writes the filler until the file system has no byte left. */
function fill() {
  const fd = openSync(filler, 'w');
  try {
    for (const size of [65536, 4096, 1]) {
      const chunk = Buffer.alloc(size, 0x55);
      for (;;) {
        try {
          writeSync(fd, chunk);
        } catch (e) {
          if ((e as NodeJS.ErrnoException).code !== 'ENOSPC') throw e;
          break;
        }
      }
    }
  } finally {
    closeSync(fd);
  }
}

describe.skipIf(!mounted)('saving onto a full and a read-only disk', () => {
  beforeAll(async () => {
    writeFileSync(join(project, 'zones.config.json'), zonesConfig);
    writeFileSync(join(project, 'Salon.json'), zone('Salon'));
    app = await startInFrench(project);
    await clickText('.welcome-actions .btn', 'Ouvrir un projet');
    await until('return document.querySelectorAll(".tree-zone").length === 1');
  });

  afterAll(async () => {
    await app?.quit();
  });

  it('shows the disk-full failure and keeps the files, then saves once there is room', async () => {
    const room = await extendRoom(' Bureau');
    const before = files();
    fill();
    await save();
    await until('return !!document.querySelector(".main-content .card-error")');
    expect(await shownError()).toBe(
      `⚠️ Erreur lors de la sauvegarde : failed to write bytes to file at path: ${project}/zones.config.json ` +
        'with error: No space left on device (os error 28)',
    );
    expect(files()).toEqual(before);
    expect(await script('return !!document.querySelector(".unsaved-indicator")')).toBe(true);
    expect(await script('return document.querySelector(".toast")')).toBeNull();
    await app.screenshot('disk-faults-full');

    rmSync(filler);
    await save();
    await until('return document.querySelector(".toast")?.textContent === "✅ Sauvegardé !"');
    expect(texts()).toEqual({ 'Salon.json': zone(room), 'zones.config.json': zonesConfig });
    expect(await script('return !!document.querySelector(".unsaved-indicator")')).toBe(false);
  });

  it('shows the read-only failure and keeps the files, then saves once writable again', async () => {
    await until('return !document.querySelector(".toast")');
    const room = await extendRoom(' 2');
    const before = files();
    expect(run('mount', ['-o', 'remount,ro', project])).toBeNull();
    try {
      await save();
      await until('return document.querySelector(".main-content .card-error p")?.textContent.includes("os error 30")');
      expect(await shownError()).toBe(
        `⚠️ Erreur lors de la sauvegarde : failed to open file at path: ${project}/zones.config.json ` +
          'with error: Read-only file system (os error 30)',
      );
      expect(files()).toEqual(before);
      expect(await script('return document.querySelector(".toast")')).toBeNull();
    } finally {
      expect(run('mount', ['-o', 'remount,rw', project])).toBeNull();
    }

    await save();
    await until('return document.querySelector(".toast")?.textContent === "✅ Sauvegardé !"');
    expect(texts()).toEqual({ 'Salon.json': zone(room), 'zones.config.json': zonesConfig });
  });
});
