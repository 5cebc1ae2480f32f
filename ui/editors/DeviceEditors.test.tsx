import { act, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { i18n } from '../shared';
import { JoinNumberInput } from './index';
import { openEditor, projectFolder, zoneData } from './test-support';
import { cardIssueCases, device, issueLines, kinds, ownIssues, source } from './test-support/cardIssues';
import type { CardKind } from './test-support/cardIssues';

const plain = (name: unknown, commands: Record<string, unknown> = { digital: {}, ushort: {} }) => ({
  name,
  is_rgb: false,
  commands,
});

function devicesOf(ed: Awaited<ReturnType<typeof openEditor>>, zoneId = 1) {
  return ed.state().loadedZones.get(zoneId)!.data!.devices as Record<string, any>;
}

const linesOf = (card: HTMLElement) => Array.from(card.querySelectorAll('.error-text'), (p) => p.textContent);

const titles = (ed: Awaited<ReturnType<typeof openEditor>>) =>
  ed.cards().map((c) => c.querySelector('.card-title')!.textContent);

describe('join-number field', () => {
  it.each([
    ['0', 0, false],
    ['', null, true],
    ['-3', -3, false],
    ['2.7', 2, false],
    ['1e3', 1, false],
  ])('typing %j stores %j (marked: %s)', async (text, stored, marked) => {
    const folder = projectFolder([
      { id: 1, name: 'Salon', data: zoneData({ blinds: [{ name: 'B', commands: { digital: { up: 7 } } }] }) },
    ]);
    const ed = await openEditor(folder, { type: 'blinds', zoneId: 1 });
    const field = ed.inPanel().getByLabelText('⬆️ Monter');
    expect(field).toHaveValue(7);
    fireEvent.change(field, { target: { value: text } });
    expect(devicesOf(ed).blinds[0].commands.digital.up).toBe(stored);
    expect(field.classList.contains('warning')).toBe(marked);
    expect(field.parentElement!.querySelector('.input-warning') !== null).toBe(marked);
  });

  it('shows a join without leading digits empty and marked, never "NaN"', async () => {
    const folder = projectFolder([
      {
        id: 1,
        name: 'Salon',
        data: zoneData({ hvac: [{ name: 'C', commands: { ushort: { setpoint_temperature: 3 } } }] }),
      },
    ]);
    const ed = await openEditor(folder, { type: 'hvac', zoneId: 1 });
    const field = ed.inPanel().getByLabelText('🌡️ Consigne température') as HTMLInputElement;
    fireEvent.change(field, { target: { value: '.5' } });
    expect(devicesOf(ed).hvac[0].commands.ushort.setpoint_temperature).toBeNaN();
    expect(field.value).toBe('');
    expect(field).toHaveClass('warning');
    // Validation counts it missing, like null.
    expect(ed.cards()[0]!.textContent).toContain(
      "⚠️ setpoint_temperature: ID Crestron 'setpoint_temperature' manquant",
    );
  });
});

describe('JoinNumberInput', () => {
  it.each([
    ['null', { value: null }, true],
    ['absent', {}, true],
    ['0', { value: 0 }, false],
    ['a negative number', { value: -2 }, false],
    ['null with hasWarning false', { value: null, hasWarning: false }, false],
    ['a number with hasWarning true', { value: 4, hasWarning: true }, true],
  ])('%s is marked: %s', (_label, props, marked) => {
    const onChange = vi.fn();
    const { container } = render(<JoinNumberInput label="Volume" onChange={onChange} compact {...props} />);
    const field = screen.getByLabelText('Volume');
    expect(field).toHaveAttribute('min', '0');
    expect(field.classList.contains('warning')).toBe(marked);
    expect(container.querySelector('.input-warning') !== null).toBe(marked);
    expect(container.firstElementChild).toHaveClass('crestron-input-group', 'compact');
    fireEvent.change(field, { target: { value: '2.7' } });
    expect(onChange).toHaveBeenLastCalledWith(2);
  });
});

describe('device cards', () => {
  it('switches an RGB light and keeps its colour joins while hidden', async () => {
    const folder = projectFolder([
      {
        id: 1,
        name: 'Salon',
        data: zoneData({ lights: [plain('Spot', { digital: {}, ushort: { intensity: 1, red: 5 } })] }),
      },
    ]);
    const ed = await openEditor(folder, { type: 'lights', zoneId: 1 });
    const user = userEvent.setup();
    expect(titles(ed)).toEqual(['💡 💡 Lumières #1']);
    expect(ed.inPanel().queryByLabelText('Rouge')).toBeNull();

    await user.click(ed.inPanel().getByLabelText('Lumière RGB'));
    expect(titles(ed)).toEqual(['💠 💡 Lumières #1']);
    expect(ed.inPanel().getByLabelText('Rouge')).toHaveValue(5);
    for (const colour of ['Vert', 'Bleu']) {
      expect(ed.inPanel().getByLabelText(colour)).toHaveValue(null);
      expect(ed.inPanel().getByLabelText(colour)).toHaveClass('warning');
    }
    expect(ed.cards()[0]!.textContent).toContain("⚠️ green: Lumière RGB : ID 'green' manquant");

    await user.click(ed.inPanel().getByLabelText('Lumière RGB'));
    expect(ed.inPanel().queryByLabelText('Rouge')).toBeNull();
    expect(devicesOf(ed).lights[0].commands.ushort).toEqual({ intensity: 1, red: 5 });
    expect(devicesOf(ed).lights[0].is_rgb).toBe(false);
  });

  it.each([
    ['lights', '💡 Ajouter une lumière', 'lights', { name: 'Nouvelle lumière', is_rgb: false }],
    ['lights', '🌈 Ajouter une lumière RGB', 'lights', { name: 'Lumière RGB', is_rgb: true }],
    ['blinds', '🪟 Ajouter un store', 'blinds', { name: 'Nouveau store' }],
    ['audio', '🔊 Ajouter une zone audio', 'audio_zones', { name: 'Nouvelle zone audio' }],
    ['hvac', '❄️ Ajouter un HVAC', 'hvac', { name: 'Climatisation' }],
    ['video', '📺 Ajouter une zone vidéo', 'video_zones', { name: 'Nouvelle zone vidéo' }],
    ['light-presets', '🎨 Ajouter un preset', 'light_presets', { name: 'Nouveau preset' }],
  ] as const)('%s: "%s" adds exactly one record per click', async (type, button, list, record) => {
    const folder = projectFolder([{ id: 1, name: 'Salon', data: zoneData({}) }]);
    const ed = await openEditor(folder, { type, zoneId: 1 });
    const user = userEvent.setup();
    await user.click(ed.inPanel().getByRole('button', { name: button }));
    expect(devicesOf(ed)[list]).toHaveLength(1);
    expect(devicesOf(ed)[list][0]).toMatchObject(record);
    await user.dblClick(ed.inPanel().getByRole('button', { name: button }));
    expect(devicesOf(ed)[list]).toHaveLength(3);
    expect(ed.cards()).toHaveLength(3);
  });

  it.each([
    [
      'blinds',
      'blinds',
      'Ex: Fenêtre salon, Volet chambre...',
      [
        ['⬆️ Monter', 'digital', 'up'],
        ['⏹️ Stop', 'digital', 'stop'],
        ['⬇️ Descendre', 'digital', 'down'],
      ],
    ],
    [
      'audio',
      'audio_zones',
      'Ex: Salon Audio, Enceintes...',
      [
        ['🔇 Mute Toggle', 'digital', 'mute_toggle'],
        ['🔊 Volume', 'ushort', 'volume'],
      ],
    ],
    [
      'hvac',
      'hvac',
      'Ex: Climatisation salon, AC chambre...',
      [
        ['🌡️ Consigne température', 'ushort', 'setpoint_temperature'],
        ['📊 Température actuelle', 'ushort', 'current_temperature'],
      ],
    ],
    [
      'lights',
      'lights',
      'Ex: Plafonnier, LED Strip...',
      [
        ['Power ON', 'digital', 'power_on'],
        ['Power OFF', 'digital', 'power_off'],
        ['Intensité', 'ushort', 'intensity'],
      ],
    ],
  ] as const)('%s: each field reaches its record', async (type, list, placeholder, joins) => {
    const folder = projectFolder([
      {
        id: 1,
        name: 'Salon',
        data: zoneData({ [list]: [plain('Un'), { name: 'Deux', commands: { digital: {}, ushort: {} } }] }),
      },
    ]);
    const ed = await openEditor(folder, { type, zoneId: 1 });
    const second = within(ed.cards()[1]!);
    fireEvent.change(second.getByPlaceholderText(placeholder), { target: { value: ' Deux bis ' } });
    joins.forEach(([caption], n) =>
      fireEvent.change(second.getByLabelText(caption), { target: { value: String(10 + n) } }),
    );
    const record = devicesOf(ed)[list][1];
    expect(record.name).toBe(' Deux bis ');
    joins.forEach(([, group, key], n) => expect(record.commands[group][key]).toBe(10 + n));
    expect(devicesOf(ed)[list][0].name).toBe('Un');
  });

  it.each(cardIssueCases.filter((c) => c.kind !== 'video'))('$label', async ({ kind, records }) => {
    const folder = projectFolder([{ id: 1, name: 'Salon', data: zoneData({ [kinds[kind].list]: records }) }]);
    const ed = await openEditor(folder, { type: kind, zoneId: 1 });
    const own = records.map((record, i) => issueLines(ownIssues(kind, record, i)));
    expect(ed.cards().map(linesOf)).toEqual(own);
    expect(ed.cards().map((c) => c.classList.contains('card-has-error'))).toEqual(own.map((l) => l.length > 0));
  });

  it("keeps each zone's issues on its own cards when two zones are alike", async () => {
    const devices = { lights: [plain('Spot', { digital: { power_on: 1, power_off: 2 }, ushort: {} })] };
    const folder = projectFolder([
      { id: 1, name: 'Salon', data: zoneData(devices) },
      { id: 2, name: 'Salon2', filename: 'Salon2', data: zoneData(devices) },
    ]);
    const ed = await openEditor(folder, { type: 'lights', zoneId: 2 });
    fireEvent.change(ed.inPanel().getByLabelText('Intensité'), { target: { value: '4' } });
    expect(ed.cards()[0]).not.toHaveClass('card-has-error');
    ed.select({ type: 'lights', zoneId: 1 });
    expect(ed.cards()[0]).toHaveClass('card-has-error');
  });

  it('lists on the global card its own issues only, whatever the names say', async () => {
    const folder = projectFolder([
      {
        id: 1,
        name: 'Global Salon',
        data: zoneData(
          {
            lights: [plain('Global', { digital: {}, ushort: {} })],
            global: { commands: { digital: { power_on: 4 } } },
          },
          { ws_url: '' },
        ),
      },
    ]);
    const ed = await openEditor(folder, { type: 'global', zoneId: 1 });
    const card = ed.panel().querySelector('.card')!;
    expect(card.querySelector('.card-title')!.textContent).toBe('⚡ Commandes globales');
    expect(ed.inPanel().getByText('Ces commandes contrôlent toute la zone.')).toBeInTheDocument();
    expect(ed.inPanel().getByLabelText('🔌 Power ON global')).toHaveValue(4);
    expect(Array.from(card.querySelectorAll('.error-text'), (p) => p.textContent)).toEqual([
      "⚠️ power_off: ID Crestron 'power_off' global manquant",
    ]);
    expect(ed.inPanel().queryByRole('button', { name: '🗑️' })).toBeNull();
    fireEvent.change(ed.inPanel().getByLabelText('⭕ Power OFF global'), { target: { value: '9' } });
    expect(devicesOf(ed).global.commands.digital).toEqual({ power_on: 4, power_off: 9 });
  });
});

describe('delete confirmations', () => {
  const three = () =>
    projectFolder([
      {
        id: 1,
        name: 'Salon',
        data: zoneData({
          lights: ['A', 'B', 'C'].map((n, i) => plain(n, { digital: { power_on: i + 1 }, ushort: {} })),
        }),
      },
      { id: 2, name: 'Cuisine', data: zoneData({ lights: ['D', 'E', 'F'].map((n) => plain(n)) }) },
    ]);

  it('moves to the card clicked last; Yes deletes that item and each card keeps its own values', async () => {
    const ed = await openEditor(three(), { type: 'lights', zoneId: 1 });
    const user = userEvent.setup();
    await user.click(within(ed.cards()[2]!).getByRole('button', { name: '🗑️' }));
    expect(within(ed.cards()[2]!).getByText('Supprimer ?')).toBeInTheDocument();
    await user.click(within(ed.cards()[0]!).getByRole('button', { name: '🗑️' }));
    expect(ed.panel().querySelectorAll('.delete-confirm')).toHaveLength(1);
    expect(within(ed.cards()[2]!).getByRole('button', { name: '🗑️' })).toHaveAttribute('title', 'Supprimer');
    await user.click(within(ed.cards()[0]!).getByRole('button', { name: 'Oui' }));
    expect(devicesOf(ed).lights.map((l: { name: string }) => l.name)).toEqual(['B', 'C']);
    expect(titles(ed)).toEqual(['💡 💡 Lumières #1', '💡 💡 Lumières #2']);
    expect(ed.cards().map((c) => (within(c).getByLabelText('Nom') as HTMLInputElement).value)).toEqual(['B', 'C']);
    expect(ed.cards().map((c) => (within(c).getByLabelText('Power ON') as HTMLInputElement).value)).toEqual(['2', '3']);
    expect(ed.panel().querySelector('.delete-confirm')).toBeNull();
  });

  it('"Non" closes it without deleting, and a double click on 🗑️ deletes nothing', async () => {
    const ed = await openEditor(three(), { type: 'lights', zoneId: 1 });
    const user = userEvent.setup();
    await user.dblClick(within(ed.cards()[1]!).getByRole('button', { name: '🗑️' }));
    expect(devicesOf(ed).lights).toHaveLength(3);
    const confirm = ed.cards()[1]!.querySelector('.delete-confirm')!;
    // "Non" is the last control, where the bin button stood.
    expect(confirm.lastElementChild).toHaveTextContent('Non');
    // Should the second click of a double click land on "Oui", it is still no confirmation.
    fireEvent.click(within(ed.cards()[1]!).getByRole('button', { name: 'Oui' }), { detail: 2 });
    expect(devicesOf(ed).lights).toHaveLength(3);
    await user.click(within(ed.cards()[1]!).getByRole('button', { name: 'Non' }));
    expect(ed.panel().querySelector('.delete-confirm')).toBeNull();
    expect(devicesOf(ed).lights).toHaveLength(3);
  });

  it('is not inherited by the same card of another zone, nor after another panel', async () => {
    const ed = await openEditor(three(), { type: 'lights', zoneId: 1 });
    const user = userEvent.setup();
    await user.click(within(ed.cards()[1]!).getByRole('button', { name: '🗑️' }));
    ed.select({ type: 'lights', zoneId: 2 });
    expect(ed.panel().querySelector('.delete-confirm')).toBeNull();
    ed.select({ type: 'lights', zoneId: 1 });
    expect(ed.panel().querySelector('.delete-confirm')).toBeNull();
    // The panel of the other zone edits that zone.
    ed.select({ type: 'lights', zoneId: 2 });
    await user.click(within(ed.cards()[0]!).getByRole('button', { name: '🗑️' }));
    await user.click(within(ed.cards()[0]!).getByRole('button', { name: 'Oui' }));
    expect(devicesOf(ed, 2).lights.map((l: { name: string }) => l.name)).toEqual(['E', 'F']);
    expect(devicesOf(ed, 1).lights).toHaveLength(3);
  });
});

describe('a removal that renumbers the cards after it', () => {
  // Repeated names and fallback labels, and each record missing other joins.
  const twelve = (kind: CardKind) =>
    Array.from({ length: 12 }, (_, i) =>
      device(
        kind,
        i % 3 === 0 ? '' : 'Spot',
        (['all', 'none', 'first', 'butFirst'] as const)[i % 4]!,
        i % 2 === 0 ? [source(i, '')] : [source(null, 'Box')],
      ),
    );

  it.each(['lights', 'blinds', 'video'] as const)(
    '%s: after card 2 of 12 goes, each card shows the issues of its own record at its new place',
    async (kind) => {
      const records = twelve(kind);
      const folder = projectFolder([{ id: 1, name: 'Salon', data: zoneData({ [kinds[kind].list]: records }) }]);
      const ed = await openEditor(folder, { type: kind, zoneId: 1 });
      const user = userEvent.setup();
      const header = () => within(ed.cards()[1]!.querySelector<HTMLElement>('.card-header')!);
      await user.click(header().getByRole('button', { name: '🗑️' }));
      await user.click(header().getByRole('button', { name: 'Oui' }));
      const left = devicesOf(ed)[kinds[kind].list] as unknown[];
      expect(left).toEqual([records[0], ...records.slice(2)]);
      expect(ed.cards()).toHaveLength(11);
      expect(ed.cards().map(linesOf)).toEqual(left.map((record, i) => issueLines(ownIssues(kind, record, i))));
    },
  );
});

describe('language switch', () => {
  it('relabels memoised cards at once', async () => {
    const folder = projectFolder([{ id: 1, name: 'Salon', data: zoneData({ lights: [plain('A'), plain('B')] }) }]);
    const ed = await openEditor(folder, { type: 'lights', zoneId: 1 });
    await userEvent.setup().click(within(ed.cards()[1]!).getByRole('button', { name: '🗑️' }));
    await act(() => i18n.changeLanguage('en'));
    expect(titles(ed)).toEqual(['💡 💡 Lights #1', '💡 💡 Lights #2']);
    expect(ed.inPanel().getAllByLabelText('Name')).toHaveLength(2);
    expect(within(ed.cards()[1]!).getByRole('button', { name: 'Yes' })).toBeInTheDocument();
    expect(ed.inPanel().getByRole('button', { name: '🌈 Add RGB light' })).toBeInTheDocument();
    expect(ed.panel().textContent).not.toMatch(/Lumière|Nom\b|Oui/);
  });
});

describe('odd shapes that validation accepts', () => {
  const shapes: Array<[string, Record<string, unknown>]> = [
    [
      'null lists',
      {
        lights: null,
        blinds: null,
        audio_zones: null,
        video_zones: null,
        hvac: null,
        light_presets: null,
        global: null,
      },
    ],
    [
      'false lists',
      {
        lights: false,
        blinds: false,
        audio_zones: false,
        video_zones: false,
        hvac: false,
        light_presets: false,
        global: false,
      },
    ],
    ['0 lists', { lights: 0, blinds: 0, audio_zones: 0, video_zones: 0, hvac: 0, light_presets: 0, global: 0 }],
    [
      'empty-text lists',
      { lights: '', blinds: '', audio_zones: '', video_zones: '', hvac: '', light_presets: '', global: '' },
    ],
    [
      'elements of other types',
      {
        lights: [3, 'x', [], true],
        blinds: [3, 'x'],
        audio_zones: [[]],
        video_zones: [7, 'v'],
        hvac: [false],
        light_presets: [1, []],
        global: 'on',
      },
    ],
    [
      'null commands and groups',
      {
        lights: [
          { name: 'L', is_rgb: true, commands: null },
          { name: 'M', commands: { digital: null, ushort: 5 } },
        ],
        blinds: [{ name: 'B', commands: 'x' }],
        audio_zones: [{ name: 'A', commands: [] }],
        video_zones: [
          { name: 'V', commands: null, sources: {} },
          { name: 'W', commands: { digital: null }, sources: 0 },
          { name: 'X', sources: [1, 'y', { id: 'z' }] },
        ],
        hvac: [{ name: 'H', commands: { ushort: null } }],
        light_presets: [{ name: 0, join_id: 'x', icon: false }],
        global: { commands: { digital: null } },
      },
    ],
  ];
  const panels = ['zone', 'lights', 'blinds', 'audio', 'video', 'hvac', 'light-presets', 'global'] as const;

  it.each(shapes)('%s draw every panel', async (_label, devices) => {
    const folder = projectFolder([{ id: 1, name: 'Salon', data: zoneData(devices) }]);
    const ed = await openEditor(folder, { type: 'zone', zoneId: 1 });
    expect(ed.state().loadedZones.get(1)!.isLoaded).toBe(true);
    for (const type of panels) {
      ed.select({ type, zoneId: 1 });
      expect(ed.panel().querySelector('.card')).not.toBeNull();
      expect(ed.panel().textContent).not.toContain('NaN');
    }
  });

  it("reads a video zone's odd sources as none", async () => {
    const folder = projectFolder([
      {
        id: 1,
        name: 'Salon',
        data: zoneData({
          video_zones: [
            { name: 'V', sources: {} },
            { name: 'W', sources: null },
          ],
        }),
      },
    ]);
    const ed = await openEditor(folder, { type: 'video', zoneId: 1 });
    expect(ed.inPanel().getAllByRole('button', { name: '▼ Sources (0)' })).toHaveLength(2);
  });
});

describe('text fields', () => {
  it('keeps the caret and the focus when typing mid-text', async () => {
    const folder = projectFolder([
      { id: 1, name: 'Salon', data: zoneData({ blinds: [{ name: 'Volet', commands: {} }] }) },
    ]);
    const ed = await openEditor(folder, { type: 'blinds', zoneId: 1 });
    const user = userEvent.setup();
    const field = ed.inPanel().getByLabelText('Nom') as HTMLInputElement;
    await user.click(field);
    field.setSelectionRange(2, 2);
    await user.keyboard('xyz');
    expect(field.value).toBe('Voxyzlet');
    expect(field.selectionStart).toBe(5);
    expect(field).toHaveFocus();
    expect(devicesOf(ed).blinds[0].name).toBe('Voxyzlet');
  });

  it('shows markup in names as text', async () => {
    const markup = '<img src=x onerror="window.hacked=1">';
    const folder = projectFolder([
      { id: 1, name: 'Salon', data: zoneData({ light_presets: [{ name: markup, join_id: 1, icon: markup }] }) },
    ]);
    const ed = await openEditor(folder, { type: 'light-presets', zoneId: 1 });
    expect(ed.cards()[0]!.querySelector('.card-title')!.textContent).toBe(`🎨 ${markup}`);
    expect(ed.panel().querySelector('img')).toBeNull();
    expect(ed.inPanel().getByLabelText('Nom')).toHaveValue(markup);
  });
});
