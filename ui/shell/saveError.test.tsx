import { act, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { openPage, projectFolder, readProjectFile, zoneData } from './test-support/page';

vi.mock('../analytics', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../analytics')>()),
  trackProjectSaved: vi.fn(),
}));

const light = {
  name: 'Plafond',
  is_rgb: false,
  commands: { digital: { power_on: 1, power_off: 2 }, ushort: { intensity: 3 } },
};

function project() {
  return projectFolder([
    { id: 1, name: 'Salon', data: zoneData({ lights: [light] }) },
    { id: 2, name: 'Cuisine', data: zoneData({ lights: [] }, { zone_id: 2, room_name: 'Cuisine' }) },
  ]);
}

const failure = 'Erreur lors de la sauvegarde : disque plein';

describe('a failed save seen from a device panel', () => {
  it.each([
    ['fr', '💾 Sauvegarder', "Fermer le message d'erreur"],
    ['en', '💾 Save', 'Dismiss the error message'],
  ] as const)('(%s) shows above the lights panel until dismissed or saved', async (language, saveLabel, closeLabel) => {
    const folder = project();
    const ed = await openPage(folder, { type: 'lights', zoneId: 1 }, { language });
    const user = userEvent.setup();
    const main = () => within(ed.view.container.querySelector<HTMLElement>('.main-panel')!);
    const failNextWrite = () =>
      ed.fake.inject({ cmd: 'write_text_file', path: /Salon\.json$/, fail: 'disque plein', times: 1 });
    const save = () => user.click(main().getByRole('button', { name: saveLabel }));

    await user.type(ed.inPanel().getByDisplayValue('Plafond'), ' nord');
    failNextWrite();
    await save();
    expect(await main().findByRole('alert')).toHaveTextContent(`⚠️ ${failure}`);

    // An edit made after the failure does not hide it: the project is still not on disk.
    await user.type(ed.inPanel().getByDisplayValue('Plafond nord'), '!');
    expect(main().getByRole('alert')).toHaveTextContent(failure);

    await user.click(main().getByRole('button', { name: closeLabel }));
    expect(main().queryByRole('alert')).toBeNull();
    expect(ed.state().error).toBeNull();
    expect(ed.state().hasUnsavedChanges).toBe(true);

    failNextWrite();
    await save();
    expect(await main().findByRole('alert')).toHaveTextContent(failure);
    await save();
    expect(await screen.findByRole('status')).toHaveTextContent('✅ Sauvegardé !');
    expect(main().queryByRole('alert')).toBeNull();
    expect(JSON.parse(readProjectFile(folder, 'Salon.json')).devices.lights[0].name).toBe('Plafond nord!');
  });

  it('stays with its panel change; the zone list keeps showing it in its own card only', async () => {
    const ed = await openPage(project(), { type: 'lights', zoneId: 1 });
    ed.fake.inject({ cmd: 'write_text_file', path: /Cuisine\.json$/, fail: 'disque plein', times: 1 });
    await act(() => ed.state().saveProject());
    ed.select({ type: 'zone', zoneId: 2 });
    expect(screen.getByRole('alert')).toHaveTextContent(failure);
    ed.select({ type: 'zones-config' });
    expect(screen.queryByRole('alert')).toBeNull();
    const cards = ed.panel().querySelectorAll('.card-error');
    expect(cards).toHaveLength(1);
    expect(cards[0]).toHaveTextContent(`⚠️ ${failure}`);
  });
});

describe('focus once the message is closed', () => {
  async function failedSave() {
    const ed = await openPage(project(), { type: 'lights', zoneId: 1 });
    const user = userEvent.setup();
    const main = within(ed.view.container.querySelector<HTMLElement>('.main-panel')!);
    ed.fake.inject({ cmd: 'write_text_file', path: /Salon\.json$/, fail: 'disque plein', times: 1 });
    return { ed, user, main, dismiss: () => main.getByRole('button', { name: "Fermer le message d'erreur" }) };
  }

  it('goes back to Save when the message was reached from it and closed with a click', async () => {
    const { user, main, dismiss } = await failedSave();
    const save = main.getByRole('button', { name: '💾 Sauvegarder' });
    await user.click(save);
    await main.findByRole('alert');
    await user.click(dismiss());
    expect(main.queryByRole('alert')).toBeNull();
    expect(save).toHaveFocus();
  });

  it('goes back to the control it came from by the keyboard, closed with Enter', async () => {
    const { ed, user, main, dismiss } = await failedSave();
    await user.click(ed.inPanel().getByDisplayValue('Plafond'));
    await act(() => ed.state().saveProject());
    expect(main.getByRole('alert')).toBeInTheDocument();
    // The message stands between the header and the panel: back from the field over the bin.
    await user.tab({ shift: true });
    const bin = ed.cards()[0]!.querySelector('.card-header button');
    expect(bin).toHaveFocus();
    await user.tab({ shift: true });
    expect(dismiss()).toHaveFocus();
    await user.keyboard('{Enter}');
    expect(main.queryByRole('alert')).toBeNull();
    expect(bin).toHaveFocus();
  });

  it('goes to the first control of the panel shown when the element it came from is gone', async () => {
    const { ed, user, dismiss } = await failedSave();
    await user.click(ed.inPanel().getByDisplayValue('Plafond'));
    await act(() => ed.state().saveProject());
    await user.tab({ shift: true });
    await user.tab({ shift: true });
    expect(dismiss()).toHaveFocus();
    ed.select({ type: 'lights', zoneId: 2 });
    expect(ed.inPanel().queryByDisplayValue('Plafond')).toBeNull();
    await user.click(dismiss());
    expect(ed.inPanel().getByRole('button', { name: '💡 Ajouter une lumière' })).toHaveFocus();
  });

  it('goes back too when a save that went through takes the message away', async () => {
    const { ed, user, main, dismiss } = await failedSave();
    const save = main.getByRole('button', { name: '💾 Sauvegarder' });
    await user.click(save);
    await main.findByRole('alert');
    // Reached from Save by the keyboard: the message comes just after the header.
    await user.tab();
    expect(dismiss()).toHaveFocus();
    await act(() => ed.state().saveProject());
    expect(main.queryByRole('alert')).toBeNull();
    expect(save).toHaveFocus();
  });
});
