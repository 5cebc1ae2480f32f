// The frame's layout in the real window, at the default size with the issue panel open and closed
// and at the smallest size the layout needs: the header's title and path on one line each (cut
// with an ellipsis when too long), its actions whole and inside the window, no column squeezed
// and nothing wider than its box; the form controls drawn dark, the join warning clear of the
// step buttons, a video source's title clear of its bin, a new panel opened at its top.
import { execFileSync } from 'node:child_process';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { WebElement } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startInFrench, type AppSession } from './harness';
import { labelled, pageActions } from './page';

/** The smallest window in which the whole layout holds, issue panel open, French texts: the window's minimum. */
export const SMALLEST_WINDOW = { width: 1100, height: 500 } as const;

const root = join(tmpdir(), `orlune-e2e-layout-${process.pid}`);
// Long enough to be cut in the header at every size the window takes.
const folder = join(root, 'installation-domotique-de-la-residence-principale', 'configuration-des-zones-2025');
const zoneName = 'Salon principal du rez-de-chaussée, côté jardin';
let app: AppSession;

const { script, until, clickText } = pageActions(() => app.driver);

/** Resizes the window; `ends` is where it stops when that is not the size asked for. */
async function resize(width: number, height: number, ends: { width: number; height: number } = { width, height }) {
  const rect = await app.driver.manage().window().getRect();
  await app.driver
    .manage()
    .window()
    .setRect({ ...rect, width, height });
  await until('return innerWidth === arguments[0] && innerHeight === arguments[1]', ends.width, ends.height);
  // Two frames, so that layout and paint have followed the new size.
  await app.driver.executeAsyncScript(
    'const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(() => done()));',
  );
}

/** A screenshot of the window at its present size. */
async function shot(name: string): Promise<string> {
  const size = await script<{ width: number; height: number }>('return { width: innerWidth, height: innerHeight }');
  return app.screenshot(name, size);
}

async function showIssuePanel(open: boolean) {
  if ((await script<boolean>('return !!document.querySelector(".error-panel")')) !== open)
    await app.driver.executeScript('document.querySelector(".error-badge-btn").click()');
  await until('return !!document.querySelector(".error-panel") === arguments[0]', open);
}

interface LineReport {
  text: string;
  tooltip: string | null;
  lines: number;
  cut: boolean;
  ellipsis: boolean;
}

interface LayoutReport {
  title: LineReport;
  path: LineReport;
  /** Each header action: whole, on one line, inside the window, on top where it is drawn. */
  actions: { text: string; inWindow: boolean; whole: boolean; lines: number; onTop: boolean }[];
  /** The actions' box overlaps the title's. */
  overlap: boolean;
  sidebar: number;
  issuePanel: number | null;
  /** Widths beyond their boxes: the document, the panel's scroll box. */
  overflow: { document: number; content: number };
}

// Lines of an element's text: distinct tops of its boxes (an emoji from another font makes a
// box of its own on the same line).
const LAYOUT_PROBE = `
  const lines = (el) => {
    const range = document.createRange();
    range.selectNodeContents(el);
    return new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top / 4))).size;
  };
  const line = (el) => ({
    text: el.textContent,
    tooltip: el.getAttribute('title'),
    lines: lines(el),
    cut: el.scrollWidth > el.clientWidth,
    ellipsis: getComputedStyle(el).textOverflow === 'ellipsis',
  });
  const header = document.querySelector('.main-header');
  const box = header.getBoundingClientRect();
  const pad = getComputedStyle(header);
  // Inside the window, and inside the header less its padding (the main panel clips the rest).
  const inside = (r) => r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight &&
    r.left >= box.left + parseFloat(pad.paddingLeft) - 0.5 && r.right <= box.right - parseFloat(pad.paddingRight) + 0.5;
  const onTop = (el) => {
    const r = el.getBoundingClientRect();
    const x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    // Mid-edge points: the rounded corners are not the element's.
    return [[r.left + 3, y], [r.right - 3, y], [x, r.top + 3], [x, r.bottom - 3]]
      .every(([px, py]) => el.contains(document.elementFromPoint(px, py)));
  };
  const text = header.querySelector('.main-header-text').getBoundingClientRect();
  const bar = header.querySelector('.header-actions').getBoundingClientRect();
  const content = document.querySelector('.main-content');
  const panel = document.querySelector('.error-panel');
  return {
    title: line(header.querySelector('h2')),
    path: line(header.querySelector('.project-path')),
    actions: [...header.querySelectorAll('.header-actions > *')].map((el) => ({
      text: el.textContent,
      inWindow: inside(el.getBoundingClientRect()),
      whole: el.scrollWidth <= el.clientWidth,
      lines: lines(el),
      onTop: onTop(el),
    })),
    overlap: text.right > bar.left && text.left < bar.right && text.bottom > bar.top && text.top < bar.bottom,
    sidebar: document.querySelector('.sidebar').getBoundingClientRect().width,
    issuePanel: panel ? panel.getBoundingClientRect().width : null,
    overflow: {
      document: document.documentElement.scrollWidth - innerWidth,
      content: content.scrollWidth - content.clientWidth,
    },
  };
`;

const layout = () => script<LayoutReport>(LAYOUT_PROBE);

/** What holds at every size: the checks the old stylesheet failed at 1200 x 800 and 800 x 500. */
function expectHolds(report: LayoutReport, issuePanel: boolean, actions: string[]) {
  for (const [name, line] of [
    ['title', report.title],
    ['path', report.path],
  ] as const) {
    expect(line.lines, `${name} on one line`).toBe(1);
    expect(line.ellipsis, `${name} cut with an ellipsis`).toBe(true);
    expect(line.tooltip, `${name} whole in its tooltip`).toBe(line.text);
  }
  expect(report.actions.map((a) => a.text)).toEqual(actions);
  for (const action of report.actions) {
    expect(action, action.text).toEqual({ text: action.text, inWindow: true, whole: true, lines: 1, onTop: true });
  }
  expect(report.overlap).toBe(false);
  expect(report.sidebar).toBe(280);
  expect(report.issuePanel).toBe(issuePanel ? 320 : null);
  expect(report.overflow).toEqual({ document: 0, content: 0 });
}

const HOME_ACTIONS = ['🇬🇧 EN', '🏠 Accueil', '💾 Sauvegarder'];
const UNSAVED_ACTIONS = ['🇬🇧 EN', '● Modifications non sauvegardées', '💾 Sauvegarder'];

/** Mean and spread of the screen's grey levels (0 to 1) over an element's box. */
async function greyOf(el: WebElement, file: string): Promise<{ mean: number; spread: number }> {
  const r = await el.getRect();
  const crop = `${Math.round(r.width)}x${Math.round(r.height)}+${Math.round(r.x)}+${Math.round(r.y)}`;
  const out = execFileSync('convert', [
    file,
    '-crop',
    crop,
    '-colorspace',
    'gray',
    '-format',
    '%[fx:mean] %[fx:standard_deviation]',
    'info:',
  ]).toString();
  const [mean, spread] = out.trim().split(' ').map(Number);
  return { mean: mean!, spread: spread! };
}

beforeAll(async () => {
  mkdirSync(folder, { recursive: true });
  const zones = [{ id: 1, name: zoneName, filename: 'salon', icon: 'sofa.fill' }];
  writeFileSync(join(folder, 'zones.config.json'), JSON.stringify({ zones }, null, 2));
  const light = (name: string) => ({
    name,
    is_rgb: false,
    commands: { digital: { power_on: 1, power_off: null }, ushort: { intensity: 3 } },
  });
  const devices = {
    lights: Array.from({ length: 8 }, (_, i) => light(`Plafond ${i + 1}`)),
    light_presets: [{ name: 'Matin', join_id: 3, icon: 'sun.max.fill' }],
    video_zones: [
      {
        name: 'TV',
        commands: { ushort: { source_select: 4 } },
        sources: [{ id: 1, name: 'Apple TV', icon: 'tv.fill', show_keypad: false }],
      },
    ],
  };
  writeFileSync(
    join(folder, 'salon.json'),
    JSON.stringify({ zone_id: 1, room_name: 'Salon', ws_url: 'ws://h', devices }, null, 2),
  );
  app = await startInFrench(folder);
  await app.driver.executeScript('document.querySelector(".welcome-actions .btn-primary").click()');
  await until('return !!document.querySelector(".error-badge-btn")');
});

afterAll(async () => {
  await app?.quit();
  rmSync(root, { recursive: true, force: true });
});

describe('the header', () => {
  it('holds at 1200 x 800 with the issue panel open and closed, saved and unsaved', async () => {
    await resize(1200, 800);
    await showIssuePanel(true);
    expectHolds(await layout(), true, HOME_ACTIONS);
    await shot('layout-1200x800-issues-open');

    await clickText('.tree-zone > .tree-item', zoneName);
    await clickText('.tree-group .tree-item', 'Lumières');
    await until('return !!document.querySelector(".main-content .card")');
    const name = await labelled(app.driver, 'Nom', '.main-content .card');
    await name.sendKeys(' nord');
    await until('return !!document.querySelector(".unsaved-indicator")');
    const open = await layout();
    expectHolds(open, true, UNSAVED_ACTIONS);
    expect(open.title.text).toBe(`💡 Lumières - ${zoneName}`);
    await shot('layout-1200x800-issues-open-unsaved');

    await showIssuePanel(false);
    expectHolds(await layout(), false, UNSAVED_ACTIONS);
    await shot('layout-1200x800-issues-closed');
  });

  it(`holds at ${SMALLEST_WINDOW.width} x ${SMALLEST_WINDOW.height}, the smallest size the window allows`, async () => {
    // Asked for less, the window stops at its minimum.
    await resize(800, 400, SMALLEST_WINDOW);
    await showIssuePanel(true);
    const report = await layout();
    expectHolds(report, true, UNSAVED_ACTIONS);
    expect(report.title.cut).toBe(true);
    expect(report.path.cut).toBe(true);
    await shot('layout-smallest-issues-open');
    await resize(1200, 800);
  });
});

describe('the panels', () => {
  beforeAll(async () => {
    await resize(1200, 800);
    if (!(await script<boolean>('return !!document.querySelector(".tree-group")')))
      await clickText('.tree-zone > .tree-item', zoneName);
    await until('return !!document.querySelector(".tree-group")');
  });

  it('draw the presets icon menu dark with its text readable', async () => {
    await clickText('.tree-group .tree-item', 'Presets');
    await until('return !!document.querySelector(".main-content select")');
    const menu = await app.driver.findElement({ css: '.main-content select' });
    const grey = await greyOf(menu, await shot('layout-presets'));
    // Drawn white on white, the box was bright and flat.
    expect(grey.mean).toBeLessThan(0.35);
    expect(grey.spread).toBeGreaterThan(0.08);
    expect(await script('return getComputedStyle(document.documentElement).colorScheme')).toBe('dark');
  });

  it("keep the join warning in the field's right padding, clear of the digits and step buttons", async () => {
    await clickText('.tree-group .tree-item', 'Lumières');
    await until('return !!document.querySelector(".main-content .input-warning")');
    const place = await script<{ glyph: DOMRect; contentRight: number; field: DOMRect }>(`
      const glyph = document.querySelector('.main-content .input-warning');
      const field = glyph.parentElement.querySelector('input');
      const style = getComputedStyle(field);
      const r = field.getBoundingClientRect();
      return { glyph: glyph.getBoundingClientRect().toJSON(), field: r.toJSON(),
               contentRight: r.right - parseFloat(style.borderRightWidth) - parseFloat(style.paddingRight) };
    `);
    // The step buttons end at the content box's right edge.
    expect(place.glyph.left).toBeGreaterThanOrEqual(place.contentRight);
    expect(place.glyph.right).toBeLessThanOrEqual(place.field.right);
    expect(place.glyph.top).toBeGreaterThanOrEqual(place.field.top);
    expect(place.glyph.bottom).toBeLessThanOrEqual(place.field.bottom);
    await shot('layout-join-warning');
  });

  it("keep a video source's title on one line, clear of its bin", async () => {
    await showIssuePanel(true);
    await clickText('.tree-group .tree-item', 'Vidéo');
    await until('return !!document.querySelector(".main-content .source-item")');
    await script('document.querySelector(".main-content .source-item").scrollIntoView({ block: "center" })');
    const boxes = await script<{ title: DOMRect; bin: DOMRect; lines: number }>(`
      const header = document.querySelector('.main-content .source-header');
      const title = header.querySelector('.source-title');
      const range = document.createRange();
      range.selectNodeContents(title);
      return { title: title.getBoundingClientRect().toJSON(), bin: header.querySelector('button').getBoundingClientRect().toJSON(),
               lines: new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size };
    `);
    expect(boxes.lines).toBe(1);
    expect(boxes.bin.left - boxes.title.right).toBeGreaterThanOrEqual(12);
    await shot('layout-video-source');
  });

  it('open each newly selected panel at its top', async () => {
    await clickText('.tree-group .tree-item', 'Vidéo');
    await until('return !!document.querySelector(".main-content .source-item")');
    await script('document.querySelector(".main-content").scrollTop = 150');
    await until('return document.querySelector(".main-content").scrollTop === 150');
    await clickText('.tree-group .tree-item', 'Lumières');
    await until('return document.querySelectorAll(".main-content .card").length > 4');
    const after = await script<{ top: number; room: number }>(
      'const c = document.querySelector(".main-content"); return { top: c.scrollTop, room: c.scrollHeight - c.clientHeight };',
    );
    // The lights panel could stay where the video panel was: only the reset brings it to 0.
    expect(after.room).toBeGreaterThan(150);
    expect(after.top).toBe(0);
  });
});
