import { fireEvent, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { presetIconSuggestions } from './index';
import { openEditor, projectFolder, zoneData } from './test-support';

function presets(ed: Awaited<ReturnType<typeof openEditor>>) {
  return (ed.state().loadedZones.get(1)!.data!.devices as Record<string, any>).light_presets;
}

const preset = (name: unknown, join_id: unknown = 1, icon = 'sun.max.fill') => ({ name, join_id, icon });

describe('light presets', () => {
  it('shows the two-line empty state, then the new preset under its default name', async () => {
    const folder = projectFolder([{ id: 1, name: 'Salon', data: zoneData({ light_presets: [] }) }]);
    const ed = await openEditor(folder, { type: 'light-presets', zoneId: 1 });
    const user = userEvent.setup();
    const lines = ed.panel().querySelectorAll('.card p.text-muted.text-center');
    expect(Array.from(lines, (p) => p.textContent)).toEqual([
      'Aucun preset lumière configuré.',
      'Les presets permettent de créer des scènes comme "Morning", "Evening", "Night"...',
    ]);
    await user.click(ed.inPanel().getByRole('button', { name: '🎨 Ajouter un preset' }));
    expect(ed.cards()[0]!.querySelector('.card-title')!.textContent).toBe('🎨 Nouveau preset');
    await user.clear(ed.inPanel().getByLabelText('Nom'));
    expect(ed.cards()[0]!.querySelector('.card-title')!.textContent).toBe('🎨 Preset #1');
  });

  it.each([
    ['0', 0, false],
    ['', null, true],
    ['2.7', 2, false],
    ['.5', null, true],
    ['-3', -3, false],
  ])('join id %j stores %j (reported missing: %s), the field never outlined', async (text, stored, missing) => {
    const folder = projectFolder([{ id: 1, name: 'Salon', data: zoneData({ light_presets: [preset('Soir', 8)] }) }]);
    const ed = await openEditor(folder, { type: 'light-presets', zoneId: 1 });
    const field = ed.inPanel().getByLabelText('Join ID (Crestron)');
    fireEvent.change(field, { target: { value: text } });
    expect(presets(ed)[0].join_id).toBe(stored);
    expect(field.className).toBe('form-input');
    expect(ed.cards()[0]!.textContent.includes("ID Crestron 'join_id' manquant")).toBe(missing);
  });

  it('picks an icon suggestion and shows "Suggestions..." again', async () => {
    const folder = projectFolder([{ id: 1, name: 'Salon', data: zoneData({ light_presets: [preset('Nuit')] }) }]);
    const ed = await openEditor(folder, { type: 'light-presets', zoneId: 1 });
    const user = userEvent.setup();
    const list = ed.inPanel().getByRole('combobox') as HTMLSelectElement;
    expect(Array.from(list.options, (o) => o.textContent)).toEqual([
      'Suggestions...',
      ...presetIconSuggestions.map((s) => s.label),
    ]);
    await user.selectOptions(list, '🌙 Moon Stars');
    expect(presets(ed)[0].icon).toBe('moon.stars.fill');
    expect(ed.inPanel().getByLabelText('Icône SF Symbol')).toHaveValue('moon.stars.fill');
    expect(list.value).toBe('');
    expect(list.selectedOptions[0]!.textContent).toBe('Suggestions...');
    await user.clear(ed.inPanel().getByLabelText('Icône SF Symbol'));
    expect(ed.cards()[0]!.textContent).toContain('⚠️ icon: Icône SF Symbol manquante');
  });

  it('links to the SF Symbols page for the system browser to open', async () => {
    const folder = projectFolder([{ id: 1, name: 'Salon', data: zoneData({ light_presets: [preset('Nuit')] }) }]);
    const ed = await openEditor(folder, { type: 'light-presets', zoneId: 1 });
    const link = ed.inPanel().getByRole('link', { name: 'SF Symbols' });
    expect(link).toHaveAttribute('target', '_blank');
    expect(link).toHaveAttribute('rel', 'noopener noreferrer');
    expect(new URL(link.getAttribute('href')!).protocol).toBe('https:');
    // The page leaves the click alone: the native link opener takes it.
    const click = new MouseEvent('click', { bubbles: true, cancelable: true });
    link.dispatchEvent(click);
    expect(click.defaultPrevented).toBe(false);
  });

  it('gives each of twelve presets exactly its own issues', async () => {
    const list = Array.from({ length: 12 }, (_, i) =>
      preset(i === 10 ? '' : `P${i}`, i === 10 ? null : i, i === 1 ? '' : 'x'),
    );
    const folder = projectFolder([{ id: 1, name: 'Salon', data: zoneData({ light_presets: list }) }]);
    const ed = await openEditor(folder, { type: 'light-presets', zoneId: 1 });
    const lines = ed.cards().map((c) => Array.from(c.querySelectorAll('.error-text'), (p) => p.textContent));
    expect(lines[1]).toEqual(['⚠️ icon: Icône SF Symbol manquante']);
    expect(lines[10]).toEqual(['⚠️ name: Nom du preset manquant', "⚠️ join_id: ID Crestron 'join_id' manquant"]);
    expect(lines.filter((l) => l.length > 0)).toHaveLength(2);
    expect(ed.cards()[10]!.querySelector('.card-title')!.textContent).toBe('🎨 Preset #11');
    expect(within(ed.cards()[0]!).getByLabelText('Join ID (Crestron)')).toHaveValue(0);
  });
});
