// The close question over the fake window: the guard armed exactly while changes are unsaved,
// and the three answers to a close request.
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { readdirSync } from 'node:fs';
import { describe, expect, it, vi } from 'vitest';
import { openPage, projectFolder, readProjectFile, zoneData } from './test-support/page';

vi.mock('../analytics', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../analytics')>()),
  trackProjectSaved: vi.fn(),
}));

function project() {
  return projectFolder([
    { id: 1, name: 'Salon', data: zoneData({ lights: [{ name: 'Plafond', is_rgb: false, commands: {} }] }) },
  ]);
}

const guardCalls = (ed: Awaited<ReturnType<typeof openPage>>) =>
  ed.fake.windowCalls.map((c) => (c.cmd === 'set_close_guard' ? c.armed : c.cmd));

const question = () => screen.queryByRole('alertdialog');

/** The project open on its lights panel with the light's name edited, nothing saved yet. */
async function unsavedPage(language: 'fr' | 'en' = 'fr') {
  const folder = project();
  const ed = await openPage(folder, { type: 'lights', zoneId: 1 }, { language, strict: true });
  const user = userEvent.setup();
  const field = ed.inPanel().getByDisplayValue('Plafond');
  await user.type(field, ' nord');
  const before = readProjectFile(folder, 'Salon.json');
  const askToClose = () =>
    act(async () => {
      ed.fake.requestClose();
    });
  return { ed, user, folder, field, before, askToClose };
}

describe('the close guard', () => {
  it('is armed on the first unsaved change and disarmed by a save, once per change of the flag', async () => {
    const folder = project();
    const ed = await openPage(folder, { type: 'lights', zoneId: 1 }, { strict: true });
    const user = userEvent.setup();
    // Opened with nothing unsaved: the window starts disarmed, so nothing is sent.
    expect(guardCalls(ed)).toEqual([]);

    await user.type(ed.inPanel().getByDisplayValue('Plafond'), ' nord');
    expect(guardCalls(ed)).toEqual([true]);
    expect(ed.fake.closeGuardArmed).toBe(true);

    await user.click(screen.getByRole('button', { name: '💾 Sauvegarder' }));
    await waitFor(() => expect(ed.state().hasUnsavedChanges).toBe(false));
    expect(guardCalls(ed)).toEqual([true, false]);

    // A failed save leaves the changes unsaved: the guard stays as it is.
    fireEvent.change(ed.inPanel().getByDisplayValue('Plafond nord'), { target: { value: 'Plafond sud' } });
    ed.fake.inject({ cmd: 'write_text_file', fail: 'disque plein', times: 1 });
    await act(() => ed.state().saveProject());
    expect(ed.state().error).toContain('disque plein');
    expect(guardCalls(ed)).toEqual([true, false, true]);

    act(() => ed.state().goToWelcome());
    expect(screen.getByRole('button', { name: '📂 Ouvrir un projet' })).toBeInTheDocument();
    expect(guardCalls(ed)).toEqual([true, false, true, false]);
    expect(ed.fake.closeGuardArmed).toBe(false);
  });

  it('is disarmed when the page goes while armed', async () => {
    const { ed } = await unsavedPage();
    ed.view.unmount();
    expect(guardCalls(ed)).toEqual([true, false]);
  });

  it('lets the window close at once with nothing unsaved', async () => {
    const ed = await openPage(project(), { type: 'lights', zoneId: 1 });
    await act(async () => {
      expect(ed.fake.requestClose()).toBe(true);
    });
    expect(question()).toBeNull();
    expect(guardCalls(ed)).toEqual([]);
  });

  it('closes the window on a request held back while its disarm was on the way', async () => {
    const { ed, user } = await unsavedPage();
    const disarm = ed.fake.holdWindow('set_close_guard');
    await user.click(screen.getByRole('button', { name: '💾 Sauvegarder' }));
    await act(() => disarm.reached);
    // The native side still holds the guard armed: the request comes to the page.
    await act(async () => {
      expect(ed.fake.requestClose()).toBe(false);
    });
    expect(question()).toBeNull();
    expect(ed.fake.windowClosed).toBe(true);
    expect(guardCalls(ed)).toEqual([true, 'close_window']);
    disarm.release();
  });

  it('leaves a request alone when the page did not arm the guard', async () => {
    const ed = await openPage(project(), { type: 'lights', zoneId: 1 });
    await ed.fake.window.setCloseGuard(true);
    await act(async () => {
      expect(ed.fake.requestClose()).toBe(false);
    });
    expect(question()).toBeNull();
    expect(ed.fake.windowClosed).toBe(false);
    expect(guardCalls(ed)).toEqual([true]);
  });
});

describe('the close question', () => {
  it.each([
    [
      'fr',
      'Modifications non sauvegardées',
      'Sauvegarder les modifications avant de fermer ? Sans sauvegarde, elles seront perdues.',
      ['Fermer sans sauvegarder', 'Annuler', '💾 Sauvegarder et fermer'],
    ],
    [
      'en',
      'Unsaved changes',
      'Save the changes before closing? Without saving, they will be lost.',
      ['Close without saving', 'Cancel', '💾 Save and close'],
    ],
  ] as const)(
    '(%s) asks with three answers, focus on saving, and holds the page',
    async (language, title, text, answers) => {
      const { ed, askToClose } = await unsavedPage(language);
      await askToClose();
      const dialog = screen.getByRole('alertdialog', { name: title });
      expect(dialog).toHaveAttribute('aria-modal', 'true');
      expect(dialog).toHaveAccessibleDescription(text);
      expect(
        within(dialog)
          .getAllByRole('button')
          .map((b) => b.textContent),
      ).toEqual(answers);
      expect(within(dialog).getByRole('button', { name: answers[2] })).toHaveFocus();
      expect(ed.view.container.querySelector('.app')).toHaveAttribute('inert');
      expect(ed.fake.windowClosed).toBe(false);
    },
  );

  it('keeps Tab inside, both ways', async () => {
    const { user, askToClose } = await unsavedPage();
    await askToClose();
    const [discard, cancel, save] = within(screen.getByRole('alertdialog')).getAllByRole('button');
    await user.tab();
    expect(discard).toHaveFocus();
    await user.tab();
    expect(cancel).toHaveFocus();
    await user.tab();
    expect(save).toHaveFocus();
    await user.tab({ shift: true });
    await user.tab({ shift: true });
    await user.tab({ shift: true });
    expect(save).toHaveFocus();
  });

  it.each([
    [
      'its button',
      (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByRole('button', { name: 'Annuler' })),
    ],
    ['Escape', (user: ReturnType<typeof userEvent.setup>) => user.keyboard('{Escape}')],
  ])('cancelled with %s, keeps the window, the changes and the guard, focus back', async (_how, cancel) => {
    const { ed, user, folder, field, before, askToClose } = await unsavedPage();
    expect(field).toHaveFocus();
    await askToClose();
    await cancel(user);
    expect(question()).toBeNull();
    expect(field).toHaveFocus();
    expect(ed.view.container.querySelector('.app')).not.toHaveAttribute('inert');
    expect(document.querySelector('.unsaved-indicator')).toHaveTextContent('● Modifications non sauvegardées');
    expect(ed.fake.windowClosed).toBe(false);
    expect(ed.fake.closeGuardArmed).toBe(true);
    expect(readProjectFile(folder, 'Salon.json')).toBe(before);
    // The next request asks again.
    await askToClose();
    expect(question()).not.toBeNull();
  });

  it('closes without saving: nothing written, the window closed', async () => {
    const { ed, user, folder, before, askToClose } = await unsavedPage();
    await askToClose();
    await user.click(screen.getByRole('button', { name: 'Fermer sans sauvegarder' }));
    await waitFor(() => expect(ed.fake.windowClosed).toBe(true));
    expect(guardCalls(ed).at(-1)).toBe('close_window');
    expect(ed.fake.calls.filter((c) => c.cmd === 'write_text_file')).toEqual([]);
    expect(readProjectFile(folder, 'Salon.json')).toBe(before);
  });

  it('closes without saving a zone added meanwhile: its file goes too, so its name stays free', async () => {
    const { ed, user, folder, askToClose } = await unsavedPage();
    const files = () => readdirSync(folder).sort();
    const before = files();
    await act(() => ed.state().addZone('Bureau', 'desktopcomputer'));
    expect(files()).toEqual([...before, 'Bureau.json'].sort());
    await askToClose();
    await user.click(screen.getByRole('button', { name: 'Fermer sans sauvegarder' }));
    await waitFor(() => expect(ed.fake.windowClosed).toBe(true));
    expect(files()).toEqual(before);
  });

  it('saves and closes once the files are written', async () => {
    const { ed, user, folder, askToClose } = await unsavedPage();
    await askToClose();
    const gate = ed.fake.hold({ cmd: 'write_text_file', path: /Salon\.json$/ });
    await user.click(screen.getByRole('button', { name: '💾 Sauvegarder et fermer' }));
    await act(() => gate.reached);
    // A second click while the save runs starts nothing more.
    expect(screen.getByRole('alertdialog')).toHaveAttribute('aria-busy', 'true');
    await user.click(screen.getByRole('button', { name: '💾 Sauvegarder et fermer' }));
    await user.keyboard('{Escape}');
    expect(question()).not.toBeNull();
    expect(ed.fake.windowClosed).toBe(false);
    gate.release();
    await waitFor(() => expect(ed.fake.windowClosed).toBe(true));
    expect(JSON.parse(readProjectFile(folder, 'Salon.json')).devices.lights[0].name).toBe('Plafond nord');
    expect(ed.fake.calls.filter((c) => c.cmd === 'write_text_file')).toHaveLength(2);
    expect(guardCalls(ed).slice(-2)).toEqual([false, 'close_window']);
  });

  it('stays open with the error shown when the save fails', async () => {
    const { ed, user, field, before, folder, askToClose } = await unsavedPage();
    ed.fake.inject({ cmd: 'write_text_file', path: /Salon\.json$/, fail: 'disque plein', times: 1 });
    await askToClose();
    await user.click(screen.getByRole('button', { name: '💾 Sauvegarder et fermer' }));
    await waitFor(() => expect(question()).toBeNull());
    expect(screen.getByRole('alert')).toHaveTextContent('⚠️ Erreur lors de la sauvegarde : disque plein');
    expect(ed.fake.windowClosed).toBe(false);
    expect(ed.fake.closeGuardArmed).toBe(true);
    expect(ed.state().hasUnsavedChanges).toBe(true);
    expect(field).toHaveFocus();
    expect(readProjectFile(folder, 'Salon.json')).toBe(before);
  });
});
