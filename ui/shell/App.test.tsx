import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import * as fs from 'node:fs';
import * as path from 'node:path';
import { StrictMode } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeNative, makeTempFolder, removeTempFolder } from '../../tests/fake-native';
import { trackStartup } from '../analytics';
import { createNativeCommands } from '../native';
import { createProjectStore } from '../store';
import type { ProjectStoreApi } from '../store';
import { App } from './App';
import { i18n, languageStorageKey, setupTranslations, translationsEn, translationsFr } from '../shared';
import { ProjectStoreProvider } from './store';

vi.mock('../analytics', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../analytics')>()),
  trackStartup: vi.fn(),
}));

interface ZoneFixture {
  id: number;
  name: string;
  filename: string;
  /** Omitted: the zone file is missing. */
  data?: unknown;
}

let folder: string;
let fake: FakeNative;
let store: ProjectStoreApi;

function writeProject(zones: ZoneFixture[]) {
  const config = { zones: zones.map(({ id, name, filename }) => ({ id, name, filename, icon: 'house.fill' })) };
  fs.writeFileSync(path.join(folder, 'zones.config.json'), JSON.stringify(config, null, 2));
  for (const zone of zones) {
    if (zone.data !== undefined)
      fs.writeFileSync(path.join(folder, `${zone.filename}.json`), JSON.stringify(zone.data, null, 2));
  }
}

const zoneData = (id: number, room: string, ws: string, devices: unknown = {}) => ({
  zone_id: id,
  room_name: room,
  ws_url: ws,
  devices,
});

function renderApp() {
  return render(
    <StrictMode>
      <ProjectStoreProvider store={store}>
        <App />
      </ProjectStoreProvider>
    </StrictMode>,
  );
}

async function openProject(zones: ZoneFixture[]) {
  writeProject(zones);
  fake.answerDialog(folder);
  const user = userEvent.setup();
  const view = renderApp();
  await user.click(screen.getByRole('button', { name: /📂/ }));
  await waitFor(() => expect(store.getState().loadedZones.size).toBe(zones.length));
  return { user, ...view };
}

const mainContent = () => document.querySelector<HTMLElement>('.main-content')!;

function zoneRow(name: string): HTMLElement {
  const label = [...document.querySelectorAll('.tree-zone > .tree-item .tree-item-label')].find(
    (l) => l.textContent === name,
  );
  if (!label) throw new Error(`no zone row ${name}`);
  return label.closest('button')!;
}

beforeAll(() => {
  setupTranslations();
});

beforeEach(async () => {
  await i18n.changeLanguage('fr');
  folder = makeTempFolder('orlune-shell-');
  fake = new FakeNative();
  store = createProjectStore(
    createNativeCommands((cmd, args, options) =>
      fake.invoke(cmd, ArrayBuffer.isView(args) ? Array.from(args as Uint8Array) : args, options),
    ),
  );
});

afterEach(() => {
  vi.useRealTimers();
  removeTempFolder(folder);
  localStorage.clear();
});

describe('start', () => {
  it('shows the welcome screen, reports the start once under StrictMode and writes no storage', async () => {
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    const first = renderApp();
    expect(screen.getByRole('button', { name: '📂 Ouvrir un projet' })).toBeInTheDocument();
    expect(document.querySelector('.welcome-error, .toast, .error-panel')).toBeNull();
    first.unmount();
    renderApp();
    await act(async () => undefined);
    expect(trackStartup).toHaveBeenCalledTimes(1);
    expect(setItem).not.toHaveBeenCalled();
    setItem.mockRestore();
  });

  it('opens on the zone list with the folder under the title', async () => {
    await openProject([{ id: 1, name: 'Salon', filename: 'salon', data: zoneData(1, 'Salon', 'ws://h') }]);
    expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent('Configuration des zones');
    expect(screen.getByText(folder)).toBeInTheDocument();
    expect(screen.getByRole('button', { name: /zones\.config/ })).toHaveAttribute('aria-current', 'true');
    expect(within(mainContent()).getByText('⚙️ zones.config.json')).toBeInTheDocument();
  });
});

describe('tree, badges and issue panel', () => {
  const project: ZoneFixture[] = [
    { id: 1, name: 'Salon', filename: 'salon', data: zoneData(1, '', 'http://h') },
    { id: 2, name: 'Cave', filename: 'cave' },
    { id: 3, name: 'Bureau', filename: 'bureau', data: zoneData(3, 'Bureau', 'ftp://x') },
  ];

  it('shows the load error, per-zone badges and the project totals', async () => {
    await openProject(project);
    expect(within(zoneRow('Cave')).getByText('!')).toHaveAttribute('title', 'Fichier cave.json introuvable');
    const badges = (name: string) =>
      [...zoneRow(name).querySelectorAll('.badge')].map((b) => `${b.className}:${b.textContent}`);
    expect(badges('Salon')).toEqual(['badge badge-error:1', 'badge badge-warning:1']);
    expect(badges('Bureau')).toEqual(['badge badge-warning:1']);
    const total = screen.getByTitle('Erreurs de validation');
    expect([...total.querySelectorAll('.badge')].map((b) => b.textContent)).toEqual(['1', '2']);
  });

  it('opens the panel, lists issues zone by zone, closes back onto the badge button', async () => {
    const { user } = await openProject(project);
    const badge = screen.getByTitle('Erreurs de validation');
    await user.click(badge);
    expect(screen.getByRole('heading', { level: 3 })).toHaveTextContent('⚠️ Erreurs de validation (3)');
    const paths = [...document.querySelectorAll('.error-item .error-path')].map((p) => p.textContent);
    expect(paths).toEqual(['Salon', 'Salon', 'Bureau']);
    await user.click(screen.getByTitle('Fermer'));
    expect(document.querySelector('.error-panel')).toBeNull();
    expect(badge).toHaveFocus();
    await user.keyboard('{Enter}');
    expect(document.querySelectorAll('.error-item')).toHaveLength(3);
  });

  it('keeps the panel flag while the list is empty, and the panel comes back with the next issue', async () => {
    const { user } = await openProject([
      { id: 1, name: 'Salon', filename: 'salon', data: zoneData(1, 'Salon', 'http://h') },
    ]);
    await user.click(screen.getByTitle('Erreurs de validation'));
    await user.click(zoneRow('Salon'));
    fireEvent.change(within(mainContent()).getByLabelText('URL WebSocket'), { target: { value: 'ws://h' } });
    expect(document.querySelector('.error-panel')).toBeNull();
    expect(screen.queryByTitle('Erreurs de validation')).toBeNull();
    expect(store.getState().showErrorPanel).toBe(true);
    fireEvent.change(within(mainContent()).getByLabelText('Nom de la pièce'), { target: { value: ' ' } });
    expect(document.querySelector('.error-panel')).not.toBeNull();
    expect(screen.getByRole('heading', { level: 3 })).toHaveTextContent('(1)');
  });

  it('toggles and selects a zone with id 0 in one click', async () => {
    const { user } = await openProject([
      { id: 0, name: 'Zéro', filename: 'zero', data: zoneData(0, 'Zéro', 'ws://h', { lights: [] }) },
    ]);
    await user.click(zoneRow('Zéro'));
    expect(zoneRow('Zéro')).toHaveAttribute('aria-expanded', 'true');
    expect(zoneRow('Zéro')).toHaveAttribute('aria-current', 'true');
    expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent('Zéro');
    expect(within(mainContent()).getByLabelText('Nom de la pièce')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: /Lumières \(0\)/ }));
    expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent('💡 Lumières - Zéro');
    expect(zoneRow('Zéro')).not.toHaveAttribute('aria-current');
    await user.click(zoneRow('Zéro'));
    expect(zoneRow('Zéro')).toHaveAttribute('aria-expanded', 'false');
    expect(zoneRow('Zéro')).toHaveAttribute('aria-current', 'true');
  });
});

describe('panel scroll', () => {
  it('opens each newly selected panel at its top, and keeps the place while the panel is edited', async () => {
    const lights = Array.from({ length: 6 }, (_, i) => ({ name: `L${i}`, is_rgb: false, commands: {} }));
    const { user } = await openProject([
      { id: 1, name: 'Salon', filename: 'salon', data: zoneData(1, 'Salon', 'ws://h', { lights, blinds: [] }) },
      { id: 2, name: 'Cave', filename: 'cave', data: zoneData(2, 'Cave', 'ws://h', { lights }) },
    ]);
    const scrolledTo = (top: number) => {
      mainContent().scrollTop = top;
    };
    await user.click(zoneRow('Salon'));
    await user.click(screen.getByRole('button', { name: /Lumières \(6\)/ }));
    scrolledTo(600);
    fireEvent.change(within(mainContent()).getByDisplayValue('L3'), { target: { value: 'L3 bis' } });
    expect(mainContent().scrollTop).toBe(600);

    await user.click(screen.getByRole('button', { name: /Stores \(0\)/ }));
    expect(mainContent().scrollTop).toBe(0);
    // The same kind of panel for another zone is a new panel too.
    await user.click(screen.getByRole('button', { name: /Lumières \(6\)/ }));
    scrolledTo(600);
    await user.click(zoneRow('Cave'));
    expect(mainContent().scrollTop).toBe(0);
    scrolledTo(600);
    await user.click(screen.getAllByRole('button', { name: /Lumières \(6\)/ })[1]!);
    expect(mainContent().scrollTop).toBe(0);
  });
});

describe('markup in project files', () => {
  it('shows names and load errors as text in tree, title, issue panel and tooltips', async () => {
    const name = '<img src=x onerror=alert(1)>';
    const { user } = await openProject([
      { id: 1, name, filename: 'salon', data: zoneData(1, '', 'ws://h') },
      { id: 2, name: 'Cave', filename: '<b>cave<b>' },
    ]);
    await user.click(zoneRow(name));
    await user.click(zoneRow('Cave'));
    await user.click(zoneRow(name));
    await user.click(screen.getByTitle('Erreurs de validation'));
    expect(document.querySelector('img:not(.welcome-logo), b')).toBeNull();
    expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent(name);
    expect(document.querySelector('.error-item .error-path')).toHaveTextContent(name);
    const missing = 'Fichier <b>cave<b>.json introuvable';
    expect(within(zoneRow('Cave')).getByText('!')).toHaveAttribute('title', missing);
    expect(document.querySelector('.tree-error')).toHaveTextContent(`⚠️ ${missing}`);
  });
});

describe('header, save and toast', () => {
  it('hides Home while unsaved, saves on every click and shows the toast for 3 s', async () => {
    const { user } = await openProject([
      { id: 1, name: 'Salon', filename: 'salon', data: zoneData(1, 'Salon', 'ws://h') },
    ]);
    const save = () => screen.getByRole('button', { name: '💾 Sauvegarder' });
    expect(screen.getByRole('button', { name: '🏠 Accueil' })).toBeInTheDocument();
    expect(save()).toHaveClass('btn-secondary');

    await user.click(zoneRow('Salon'));
    fireEvent.change(within(mainContent()).getByLabelText('Nom de la pièce'), { target: { value: 'Séjour' } });
    expect(screen.queryByRole('button', { name: '🏠 Accueil' })).toBeNull();
    expect(document.querySelector('.unsaved-indicator')).toHaveTextContent('● Modifications non sauvegardées');
    expect(save()).toHaveClass('btn-primary');

    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const saved = new Promise<void>((resolve) => {
      const stop = store.subscribe((next) => {
        if (next.toast !== null) {
          stop();
          resolve();
        }
      });
    });
    fireEvent.click(save());
    await act(() => saved);
    expect(JSON.parse(fs.readFileSync(path.join(folder, 'salon.json'), 'utf8')).room_name).toBe('Séjour');
    expect(screen.getByRole('status')).toHaveTextContent('✅ Sauvegardé !');
    expect(screen.getByRole('button', { name: '🏠 Accueil' })).toBeInTheDocument();
    expect(save()).toHaveClass('btn-secondary');
    act(() => {
      vi.advanceTimersByTime(2999);
    });
    expect(screen.queryByRole('status')).not.toBeNull();
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(screen.queryByRole('status')).toBeNull();
    vi.useRealTimers();

    // Nothing unsaved: Save still writes.
    fs.rmSync(path.join(folder, 'salon.json'));
    fireEvent.click(save());
    await waitFor(() => expect(fs.existsSync(path.join(folder, 'salon.json'))).toBe(true));
  });

  it('goes home to a reset welcome screen without panel or toast', async () => {
    const { user } = await openProject([{ id: 1, name: 'Salon', filename: 'salon', data: zoneData(1, '', 'ws://h') }]);
    await user.click(screen.getByTitle('Erreurs de validation'));
    await user.click(screen.getByRole('button', { name: '🏠 Accueil' }));
    expect(screen.getByRole('button', { name: '📂 Ouvrir un projet' })).toBeInTheDocument();
    expect(document.querySelector('.error-panel, .toast, .sidebar')).toBeNull();
    expect(store.getState().showErrorPanel).toBe(false);
  });

  it('drops zone files still loading when the project is left', async () => {
    writeProject([{ id: 1, name: 'Salon', filename: 'salon', data: zoneData(1, 'Salon', 'ws://h', { lights: [] }) }]);
    const gate = fake.hold({ cmd: 'read_text_file', path: /salon\.json$/ });
    fake.answerDialog(folder);
    const user = userEvent.setup();
    renderApp();
    await user.click(screen.getByRole('button', { name: /📂/ }));
    await act(() => gate.reached);
    await user.click(screen.getByRole('button', { name: '🏠 Accueil' }));
    gate.release();
    await act(async () => {
      await new Promise((r) => setTimeout(r, 20));
    });
    expect(store.getState().loadedZones.size).toBe(0);
    expect(screen.getByRole('button', { name: '📂 Ouvrir un projet' })).toBeInTheDocument();
  });
});

describe('languages', () => {
  const frenchOnly = Object.entries(translationsFr).flatMap(([group, entries]) =>
    Object.entries(entries as Record<string, string>)
      .filter(([key, text]) => (translationsEn as Record<string, Record<string, string>>)[group]?.[key] !== text)
      .map(([, text]) => text),
  );

  it('switching leaves no French text but the fixed ones, and titles stay French', async () => {
    const { user } = await openProject([
      {
        id: 1,
        name: 'Zone A',
        filename: 'a',
        data: zoneData(1, '', 'ws://h', {
          lights: [],
          light_presets: [],
          blinds: [],
          audio_zones: [],
          video_zones: [],
          hvac: [],
          global: {},
        }),
      },
    ]);
    await user.click(zoneRow('Zone A'));
    await user.click(screen.getByTitle('Erreurs de validation'));
    await user.click(screen.getByRole('button', { name: /Lumières/ }));
    await user.click(screen.getByRole('button', { name: '🇬🇧 EN' }));
    expect(localStorage.getItem(languageStorageKey)).toBe('en');

    // Panel titles and validation messages are French in both languages.
    const fixed = new Set(['💡 Lumières - Zone A']);
    const texts: string[] = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (!node.parentElement?.closest('.error-message')) texts.push(node.textContent ?? '');
    }
    for (const element of document.body.querySelectorAll('[title]')) texts.push(element.getAttribute('title') ?? '');
    const leaks = texts.filter((text) => !fixed.has(text) && frenchOnly.some((fr) => text.includes(fr)));
    expect(leaks).toEqual([]);
    expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent('💡 Lumières - Zone A');
    expect(screen.getByRole('button', { name: /Lights \(0\)/ })).toBeInTheDocument();
    expect(screen.getByRole('heading', { level: 3 })).toHaveTextContent('⚠️ Validation errors (3)');
    expect(screen.getByRole('button', { name: '💾 Save' })).toBeInTheDocument();
  });
});

describe('video panel sections', () => {
  it('keep their state across zones and reset once another panel is shown; each zone gets a fresh panel', async () => {
    const video = { video_zones: [{ name: 'TV', commands: {}, sources: [] }], lights: [] };
    const { user } = await openProject([
      { id: 1, name: 'A', filename: 'a', data: zoneData(1, 'A', 'ws://h', video) },
      { id: 2, name: 'B', filename: 'b', data: zoneData(2, 'B', 'ws://h', video) },
    ]);
    await user.click(zoneRow('A'));
    await user.click(zoneRow('B'));
    const videoRows = () => screen.getAllByRole('button', { name: /Vidéo/ });
    const panel = () => within(mainContent());
    const sections = () =>
      panel()
        .getAllByRole('button', { name: /^[▼▶] / })
        .map((b) => b.textContent);
    await user.click(videoRows()[0]!);
    expect(sections()).toEqual(['▼ Navigation', '▶ Lecture', '▶ Pavé numérique', '▼ Sources (0)']);
    await user.click(panel().getByRole('button', { name: '▶ Pavé numérique' }));
    await user.click(panel().getByRole('button', { name: '🗑️' }));
    expect(panel().getByRole('button', { name: 'Non' })).toBeInTheDocument();

    await user.click(videoRows()[1]!);
    expect(sections()).toEqual(['▼ Navigation', '▶ Lecture', '▼ Pavé numérique', '▼ Sources (0)']);
    expect(panel().queryByRole('button', { name: 'Non' })).toBeNull();

    await user.click(screen.getAllByRole('button', { name: /Lumières/ })[1]!);
    await user.click(videoRows()[1]!);
    expect(sections()).toEqual(['▼ Navigation', '▶ Lecture', '▶ Pavé numérique', '▼ Sources (0)']);
  });
});
