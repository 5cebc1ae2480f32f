import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { countIssues } from '../model';
import type { LoadedZone, ValidationIssue, ZoneDevices } from '../model';
import { i18n, setupTranslations } from '../shared';
import { Sidebar } from './Sidebar';
import type { SidebarProps } from './Sidebar';
import type { SelectedItem } from './types';

beforeAll(async () => {
  setupTranslations();
  await i18n.changeLanguage('fr');
});

afterEach(async () => {
  await i18n.changeLanguage('fr');
});

function issue(zone: string, n: number, severity: 'error' | 'warning'): ValidationIssue {
  return {
    id: `${zone}-light-${n}-name`,
    path: `${zone} > Lights > Light #${n}`,
    field: 'name',
    message: 'Nom manquant',
    severity,
    zoneFilename: zone,
  };
}

function zone(id: number, name: string, devices: unknown, errors: ValidationIssue[] = []): LoadedZone {
  const data = { zone_id: id, room_name: name, ws_url: 'ws://h' } as Record<string, unknown>;
  if (devices !== undefined) data.devices = devices;
  return {
    config: { id, name, filename: name.toLowerCase(), icon: 'house.fill' },
    data: data as unknown as LoadedZone['data'],
    errors,
    isLoaded: true,
  };
}

function failed(id: number, name: string, loadError: string): LoadedZone {
  return { config: { id, name, filename: name, icon: 'x' }, data: null, errors: [], isLoaded: false, loadError };
}

function propsFor(list: LoadedZone[], overrides: Partial<SidebarProps> = {}): SidebarProps {
  const loadedZones = new Map(list.map((z) => [z.config.id, z]));
  const allErrors = list.flatMap((z) => z.errors);
  return {
    zonesConfig: { zones: list.map((z) => z.config) },
    loadedZones,
    expandedZones: new Set(list.map((z) => z.config.id)),
    selectedItem: null,
    totalErrors: countIssues(allErrors),
    onToggleZone: vi.fn(),
    onSelectItem: vi.fn(),
    onToggleErrorPanel: vi.fn(),
    getZoneErrorCount: (id) => countIssues(loadedZones.get(id)?.errors ?? []),
    getZoneDevices: (id) => (loadedZones.get(id)?.data?.devices as ZoneDevices | undefined) ?? null,
    ...overrides,
  };
}

const rowLabels = (container: HTMLElement) =>
  [...container.querySelectorAll('.tree-group .tree-item')].map((row) => row.textContent);

describe('zone tree', () => {
  it.each([
    [
      'every category, file order ignored',
      {
        global: {},
        hvac: [1],
        blinds: [1, 2],
        lights: [],
        video_zones: [1],
        audio_zones: [1, 2, 3],
        light_presets: [1],
      },
      ['💡Lumières (0)', '🎨Presets (1)', '🪟Stores (2)', '🔊Audio (3)', '📺Vidéo (1)', '❄️HVAC (1)', '⚡Global'],
    ],
    ['absent keys give no row', { lights: [1, 2] }, ['💡Lumières (2)']],
    ['null is absent', { lights: null, blinds: [] }, ['🪟Stores (0)']],
    ['a value that is not a list counts 0', { lights: 0, hvac: false }, ['💡Lumières (0)', '❄️HVAC (0)']],
    ['global alone, uncounted', { global: { commands: {} } }, ['⚡Global']],
    ['empty devices: empty group', {}, []],
  ])('%s', (_label, devices, expected) => {
    const { container } = render(<Sidebar {...propsFor([zone(1, 'Salon', devices)])} />);
    expect(container.querySelectorAll('.tree-group')).toHaveLength(1);
    expect(rowLabels(container)).toEqual(expected);
  });

  it('shows no group for a zone without devices or while collapsed', () => {
    const { container, rerender } = render(<Sidebar {...propsFor([zone(1, 'Salon', undefined)])} />);
    expect(container.querySelector('.tree-group')).toBeNull();
    const props = propsFor([zone(1, 'Salon', { lights: [] })], { expandedZones: new Set() });
    rerender(<Sidebar {...props} />);
    expect(container.querySelector('.tree-group')).toBeNull();
    expect(screen.getByRole('button', { name: /Salon/ })).toHaveAttribute('aria-expanded', 'false');
    expect(screen.getByRole('button', { name: /Salon/ })).toHaveTextContent('📁');
  });

  it('marks a load error with "!" and the text under the expanded zone', () => {
    const { container } = render(<Sidebar {...propsFor([failed(1, 'cave', 'Fichier cave.json introuvable')])} />);
    const row = screen.getByRole('button', { name: /cave/ });
    const badge = within(row).getByText('!');
    expect(badge).toHaveClass('badge', 'badge-error');
    expect(badge).toHaveAttribute('title', 'Fichier cave.json introuvable');
    expect(container.querySelector('.tree-group .tree-error')).toHaveTextContent('⚠️ Fichier cave.json introuvable');
    expect(container.querySelectorAll('.tree-group .tree-item')).toHaveLength(0);
  });

  it('lists zones in list order with their own badges', () => {
    const a = zone(2, 'A', {}, [issue('a', 1, 'error'), issue('a', 2, 'warning'), issue('a', 3, 'warning')]);
    const b = zone(1, 'B', {}, [issue('b', 1, 'warning')]);
    const c = zone(3, 'C', {});
    render(<Sidebar {...propsFor([a, b, c], { expandedZones: new Set() })} />);
    const rows = screen.getAllByRole('button').filter((r) => r.closest('.tree-zone'));
    expect(rows.map((r) => r.querySelector('.tree-item-label')?.textContent)).toEqual(['A', 'B', 'C']);
    const badges = rows.map((r) => [...r.querySelectorAll('.badge')].map((s) => `${s.className}:${s.textContent}`));
    expect(badges).toEqual([['badge badge-error:1', 'badge badge-warning:2'], ['badge badge-warning:1'], []]);
  });

  it('keeps zones with the same id apart', () => {
    const errorSpy = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    render(<Sidebar {...propsFor([zone(4, 'Un', {}), zone(4, 'Deux', {})])} />);
    expect(screen.getByText('Un')).toBeInTheDocument();
    expect(screen.getByText('Deux')).toBeInTheDocument();
    expect(errorSpy).not.toHaveBeenCalled();
    errorSpy.mockRestore();
  });

  it.each(['<img src=x onerror=alert(1)>', '<b>gras</b>'])('shows the name %j as text', (name) => {
    const { container } = render(<Sidebar {...propsFor([zone(1, name, {})])} />);
    expect(container.querySelector('img, b')).toBeNull();
    expect(screen.getByText(name)).toBeInTheDocument();
  });

  it('shows a name that is not text without crashing', () => {
    const odd = zone(1, 'x', {});
    odd.config = { ...odd.config, name: { fr: 'Salon' } as unknown as string };
    render(<Sidebar {...propsFor([odd])} />);
    expect(screen.getByText('{"fr":"Salon"}')).toBeInTheDocument();
  });
});

describe('selection and clicks', () => {
  const salon = zone(3, 'Salon', { lights: [1], blinds: [] });

  it.each<[string, SelectedItem | null, string[]]>([
    ['zone list', { type: 'zones-config' }, ['⚙️zones.config']],
    ['zone', { type: 'zone', zoneId: 3 }, ['📂Salon']],
    ['category', { type: 'lights', zoneId: 3 }, ['💡Lumières (1)']],
    ['another zone', { type: 'zone', zoneId: 9 }, []],
    ['nothing', null, []],
  ])('highlights the row of the selected %s', (_label, selectedItem, active) => {
    const { container } = render(<Sidebar {...propsFor([salon], { selectedItem })} />);
    expect([...container.querySelectorAll('.tree-item.active')].map((r) => r.textContent)).toEqual(active);
    expect([...container.querySelectorAll('[aria-current="true"]')].map((r) => r.textContent)).toEqual(active);
  });

  it('toggles then selects on a zone row, only selects on other rows', async () => {
    const calls: string[] = [];
    const props = propsFor([salon], {
      onToggleZone: (id) => calls.push(`toggle ${id}`),
      onSelectItem: (item) => calls.push(`select ${JSON.stringify(item)}`),
    });
    render(<Sidebar {...props} />);
    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: /Salon/ }));
    await user.click(screen.getByRole('button', { name: /Stores/ }));
    await user.click(screen.getByRole('button', { name: /zones\.config/ }));
    expect(calls).toEqual([
      'toggle 3',
      'select {"type":"zone","zoneId":3}',
      'select {"type":"blinds","zoneId":3}',
      'select {"type":"zones-config"}',
    ]);
  });

  it('works from the keyboard', async () => {
    const onSelectItem = vi.fn();
    const onToggleZone = vi.fn();
    render(<Sidebar {...propsFor([salon], { onSelectItem, onToggleZone })} />);
    const user = userEvent.setup();
    await user.tab();
    expect(screen.getByRole('button', { name: /zones\.config/ })).toHaveFocus();
    await user.keyboard('{Enter}');
    await user.tab();
    await user.keyboard(' ');
    expect(onSelectItem.mock.calls).toEqual([[{ type: 'zones-config' }], [{ type: 'zone', zoneId: 3 }]]);
    expect(onToggleZone).toHaveBeenCalledWith(3);
  });
});

describe('header and empty list', () => {
  it.each([
    ['no issues: no badge button', [], null],
    ['only warnings', [issue('a', 1, 'warning'), issue('a', 2, 'warning')], ['badge badge-warning:2']],
    [
      'errors and warnings',
      [issue('a', 1, 'warning'), issue('a', 2, 'error')],
      ['badge badge-error:1', 'badge badge-warning:1'],
    ],
  ])('%s', async (_label, errors, badges) => {
    const onToggleErrorPanel = vi.fn();
    render(<Sidebar {...propsFor([zone(1, 'A', {}, errors)], { onToggleErrorPanel })} />);
    const button = screen.queryByTitle('Erreurs de validation');
    if (badges === null) {
      expect(button).toBeNull();
      return;
    }
    expect([...button!.querySelectorAll('.badge')].map((s) => `${s.className}:${s.textContent}`)).toEqual(badges);
    await userEvent.setup().click(button!);
    expect(onToggleErrorPanel).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['fr', "Sélectionnez un élément dans l'arborescence"],
    ['en', 'Select an element from the tree'],
  ])('says how to start on an empty list (%s)', async (lng, text) => {
    await i18n.changeLanguage(lng);
    render(<Sidebar {...propsFor([])} />);
    expect(screen.getByText(text)).toBeInTheDocument();
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('🏠 Orlune');
  });
});
