import { fireEvent, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { openEditor, projectFolder, zoneData } from './test-support';
import { cardIssueCases, issueLines, ownIssues } from './test-support/cardIssues';

const source = (id: unknown, name: string) => ({ id, name, icon: 'tv.fill', show_keypad: false });
const video = (name: string, sources: unknown[] = []) => ({ name, commands: { ushort: {}, digital: {} }, sources });

function videoZones(ed: Awaited<ReturnType<typeof openEditor>>, zoneId = 1) {
  return (ed.state().loadedZones.get(zoneId)!.data!.devices as Record<string, any>).video_zones;
}

const twoZones = () =>
  projectFolder([
    {
      id: 1,
      name: 'Salon',
      data: zoneData({
        video_zones: [video('TV', [source(1, 'Box'), source(2, 'Jeux')]), video('Projo', [source(1, 'PC')])],
      }),
    },
    { id: 2, name: 'Cuisine', data: zoneData({ video_zones: [video('Ecran')] }) },
  ]);

describe('video sections', () => {
  it('opens navigation and sources first, one set for every card, content only while open', async () => {
    const ed = await openEditor(twoZones(), { type: 'video', zoneId: 1 });
    const user = userEvent.setup();
    const [first, second] = ed.cards().map((c) => within(c));
    expect(first!.getByRole('button', { name: '▼ Navigation' })).toBeInTheDocument();
    expect(first!.getByRole('button', { name: '▶ Lecture' })).toBeInTheDocument();
    expect(first!.getByRole('button', { name: '▶ Pavé numérique' })).toBeInTheDocument();
    expect(first!.getByRole('button', { name: '▼ Sources (2)' })).toBeInTheDocument();
    expect(first!.queryByLabelText('▶️ Play')).toBeNull();

    await user.click(second!.getByRole('button', { name: '▶ Pavé numérique' }));
    for (const card of [first!, second!]) {
      expect(card.getByRole('button', { name: '▼ Pavé numérique' })).toBeInTheDocument();
      expect(Array.from({ length: 10 }, (_, d) => card.getByLabelText(String(d)))).toHaveLength(10);
    }
    await user.click(first!.getByRole('button', { name: '▼ Navigation' }));
    expect(second!.queryByLabelText('⬆️ Up')).toBeNull();
  });

  it('holds the sections across zones and resets them after another panel', async () => {
    const ed = await openEditor(twoZones(), { type: 'video', zoneId: 1 });
    const user = userEvent.setup();
    await user.click(within(ed.cards()[0]!).getByRole('button', { name: '▶ Lecture' }));
    ed.select({ type: 'video', zoneId: 2 });
    expect(within(ed.cards()[0]!).getByRole('button', { name: '▼ Lecture' })).toBeInTheDocument();
    ed.select({ type: 'lights', zoneId: 2 });
    ed.select({ type: 'video', zoneId: 2 });
    expect(within(ed.cards()[0]!).getByRole('button', { name: '▶ Lecture' })).toBeInTheDocument();
  });

  it('draws compact command fields with English captions and marks missing joins by outline only', async () => {
    const ed = await openEditor(twoZones(), { type: 'video', zoneId: 1 });
    const user = userEvent.setup();
    const card = within(ed.cards()[0]!);
    await user.click(card.getByRole('button', { name: '▶ Lecture' }));
    const nav = ['⬆️ Up', '⬇️ Down', '⬅️ Left', '➡️ Right', '✅ Enter', '☰ Menu', '✕ Exit'];
    const playback = ['▶️ Play', '⏸️ Pause', '⏹️ Stop', '⏭️ Next', '⏮️ Prev'];
    for (const caption of [...nav, ...playback]) {
      const field = card.getByLabelText(caption);
      expect(field.parentElement).toHaveClass('crestron-input-group', 'compact');
      expect(field).toHaveClass('warning');
    }
    const select = card.getByLabelText('Sélection source');
    expect(select.parentElement).not.toHaveClass('compact');
    expect(ed.cards()[0]!.querySelector('.input-warning')).toBeNull();

    fireEvent.change(card.getByLabelText('⏭️ Next'), { target: { value: '31' } });
    fireEvent.change(select, { target: { value: '5' } });
    expect(videoZones(ed)[0].commands).toEqual({ ushort: { source_select: 5 }, digital: { next: 31 } });
    expect(card.getByLabelText('⏭️ Next')).not.toHaveClass('warning');
  });
});

describe('video sources', () => {
  it('edits id, name, icon and keypad flag; id 0 shows empty and a cleared id stores 0', async () => {
    const folder = projectFolder([
      { id: 1, name: 'Salon', data: zoneData({ video_zones: [video('TV', [source(0, 'Box'), source(4, 'Jeux')])] }) },
    ]);
    const ed = await openEditor(folder, { type: 'video', zoneId: 1 });
    const user = userEvent.setup();
    const items = ed.panel().querySelectorAll<HTMLElement>('.source-item');
    expect(Array.from(items, (i) => i.querySelector('.source-title')!.textContent)).toEqual(['Source #1', 'Source #2']);
    const [a, b] = Array.from(items, (i) => within(i));
    expect(a!.getByLabelText('ID')).toHaveValue(null);
    expect(b!.getByLabelText('ID')).toHaveValue(4);

    fireEvent.change(b!.getByLabelText('ID'), { target: { value: '' } });
    fireEvent.change(b!.getByLabelText('Nom'), { target: { value: 'Console ' } });
    fireEvent.change(b!.getByLabelText('Icône SF Symbol'), { target: { value: 'gamecontroller' } });
    await user.click(b!.getByLabelText('Pavé numérique'));
    expect(videoZones(ed)[0].sources[1]).toEqual({
      id: 0,
      name: 'Console ',
      icon: 'gamecontroller',
      show_keypad: true,
    });
    expect(b!.getByLabelText('ID')).toHaveValue(null);
    // Validation counts an id of 0 present.
    expect(ed.cards()[0]!.textContent).not.toContain('ID de source manquant');
  });

  it("shows a source's issues on its video zone's card and adds sources with the next id", async () => {
    const folder = projectFolder([
      {
        id: 1,
        name: 'Salon',
        data: zoneData({ video_zones: [{ name: '', commands: { ushort: { source_select: 1 } } }] }),
      },
    ]);
    const ed = await openEditor(folder, { type: 'video', zoneId: 1 });
    const user = userEvent.setup();
    const card = within(ed.cards()[0]!);
    expect(card.getByRole('button', { name: '▼ Sources (0)' })).toBeInTheDocument();
    await user.click(card.getByRole('button', { name: '➕ Ajouter une source' }));
    await user.click(card.getByRole('button', { name: '➕ Ajouter une source' }));
    expect(videoZones(ed)[0].sources.map((s: { id: number }) => s.id)).toEqual([1, 2]);
    fireEvent.change(within(ed.panel().querySelectorAll<HTMLElement>('.source-item')[1]!).getByLabelText('Nom'), {
      target: { value: '' },
    });
    expect(Array.from(ed.cards()[0]!.querySelectorAll('.error-text'), (p) => p.textContent)).toEqual([
      '⚠️ name: Nom manquant',
      '⚠️ name: Nom de source manquant',
    ]);
  });

  it.each(cardIssueCases.filter((c) => c.kind === 'video'))('$label', async ({ records }) => {
    const folder = projectFolder([{ id: 1, name: 'Salon', data: zoneData({ video_zones: records }) }]);
    const ed = await openEditor(folder, { type: 'video', zoneId: 1 });
    const own = records.map((record, i) => issueLines(ownIssues('video', record, i)));
    expect(ed.cards().map((c) => Array.from(c.querySelectorAll('.error-text'), (p) => p.textContent))).toEqual(own);
    expect(ed.cards().map((c) => c.classList.contains('card-has-error'))).toEqual(own.map((l) => l.length > 0));
  });

  it("keeps a source confirmation beside the card's; Yes on the source deletes only the source", async () => {
    const ed = await openEditor(twoZones(), { type: 'video', zoneId: 1 });
    const user = userEvent.setup();
    const card = within(ed.cards()[0]!);
    await user.click(card.getAllByRole('button', { name: '🗑️' })[0]!);
    const sourceBins = () => Array.from(ed.cards()[0]!.querySelectorAll<HTMLElement>('.source-header button'));
    await user.click(sourceBins()[1]!);
    expect(ed.cards()[0]!.querySelector('.card-header .delete-confirm')).not.toBeNull();
    const sourceConfirm = ed.cards()[0]!.querySelector('.source-header .delete-confirm')!;
    expect(sourceConfirm.querySelector('.delete-confirm-text')).toBeNull();
    await user.click(within(sourceConfirm as HTMLElement).getByRole('button', { name: 'Oui' }));
    expect(videoZones(ed).map((v: { name: string }) => v.name)).toEqual(['TV', 'Projo']);
    expect(videoZones(ed)[0].sources.map((s: { name: string }) => s.name)).toEqual(['Box']);
    expect(ed.cards()[0]!.querySelector('.card-header .delete-confirm')).not.toBeNull();
  });

  it.each([
    ['an earlier', 0],
    ['its own', 1],
  ])('closes a source confirmation when %s video zone is deleted', async (_label, deleted) => {
    const folder = projectFolder([
      {
        id: 1,
        name: 'Salon',
        data: zoneData({ video_zones: ['A', 'B', 'C'].map((n) => video(n, [source(1, `${n}1`)])) }),
      },
    ]);
    const ed = await openEditor(folder, { type: 'video', zoneId: 1 });
    const user = userEvent.setup();
    await user.click(ed.cards()[1]!.querySelector<HTMLElement>('.source-header button')!);
    const header = () => within(ed.cards()[deleted]!.querySelector<HTMLElement>('.card-header')!);
    await user.click(header().getByRole('button', { name: '🗑️' }));
    await user.click(header().getByRole('button', { name: 'Oui' }));
    expect(videoZones(ed)).toHaveLength(2);
    // No other source inherits the confirmation that the shift would hand on.
    expect(ed.panel().querySelector('.delete-confirm')).toBeNull();
  });

  it('keeps a source confirmation when a later video zone is deleted', async () => {
    const ed = await openEditor(twoZones(), { type: 'video', zoneId: 1 });
    const user = userEvent.setup();
    await user.click(ed.cards()[0]!.querySelector<HTMLElement>('.source-header button')!);
    await user.click(
      within(ed.cards()[1]!.querySelector<HTMLElement>('.card-header')!).getByRole('button', { name: '🗑️' }),
    );
    await user.click(
      within(ed.cards()[1]!.querySelector<HTMLElement>('.card-header')!).getByRole('button', { name: 'Oui' }),
    );
    expect(ed.cards()).toHaveLength(1);
    expect(ed.cards()[0]!.querySelector('.source-header .delete-confirm')).not.toBeNull();
  });
});
