import { act, fireEvent, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import * as fs from 'node:fs';
import * as path from 'node:path';
import { describe, expect, it } from 'vitest';
import { filenameFromName } from '../store';
import { newFake, openEditor, projectFiles, projectFolder, zoneData } from './test-support';
import type { ZoneFixture } from './test-support';

const zoneFixtures = (...names: string[]): ZoneFixture[] =>
  names.map((name, i) => ({ id: i + 1, name, data: zoneData({}) }));

async function zoneList(fixtures: ZoneFixture[], fake = newFake(), language: 'fr' | 'en' = 'fr') {
  const folder = projectFolder(fixtures);
  const ed = await openEditor(folder, { type: 'zones-config' }, { fake, language });
  // Every zone card, and only those, holds an id field.
  const card = (n: number) => within(ed.inPanel().getAllByLabelText('ID')[n]!.closest<HTMLElement>('.card')!);
  const addButton = () => ed.inPanel().queryByRole('button', { name: '➕ Ajouter une zone' });
  const createButton = () => ed.inPanel().queryByRole('button', { name: '✅ Créer la zone' });
  const addForm = () => within(createButton()!.closest<HTMLElement>('.card')!);
  /** The line of the store's error text, the only one that starts with a warning sign. */
  const errorLine = () => ed.inPanel().queryByText(/^⚠️ /)?.textContent ?? null;
  return { ...ed, folder, card, addButton, createButton, addForm, errorLine, user: userEvent.setup() };
}

const names = (ed: { state: () => { zonesConfig: { zones: { name: string }[] } | null } }) =>
  ed.state().zonesConfig!.zones.map((z) => z.name);

describe('zone list', () => {
  it.each([
    [[], 'Projet vierge. Ajoutez votre première zone !'],
    [['Salon'], '1 zone(s) configurée(s)'],
    [['Salon', 'Cuisine'], '2 zone(s) configurée(s)'],
  ])('counts %j, one card per zone', async (list, line) => {
    const ed = await zoneList(zoneFixtures(...list));
    expect(ed.inPanel().getByText(line)).toBeInTheDocument();
    expect(ed.inPanel().queryAllByLabelText('ID')).toHaveLength(list.length);
    list.forEach((name, n) => expect(ed.card(n).getByLabelText('Nom de la zone')).toHaveValue(name));
  });

  it.each([
    {
      language: 'fr' as const,
      fields: [
        'ID',
        'Nom de la zone',
        'Nom du fichier (modifiable, sans .json)',
        'Icône SF Symbol (ex: sofa.fill, bed.double.fill)',
      ],
      charsHint: 'Seuls les lettres, chiffres, tirets et underscores sont autorisés.',
      bin: 'Supprimer',
      add: {
        button: '➕ Ajouter une zone',
        name: 'Nom de la zone',
        preview: 'Fichier qui sera créé',
        icon: 'Icône SF Symbol',
      },
      iconHint: 'Quelques icônes : house.fill, sofa.fill, bed.double.fill, fork.knife, desktopcomputer, tv.fill',
    },
    {
      language: 'en' as const,
      fields: [
        'ID',
        'Zone name',
        'File name (editable, without .json)',
        'SF Symbol Icon (e.g.: sofa.fill, bed.double.fill)',
      ],
      charsHint: 'Only letters, numbers, dashes and underscores are allowed.',
      bin: 'Delete',
      add: { button: '➕ Add zone', name: 'Zone name', preview: 'File that will be created', icon: 'SF Symbol Icon' },
      iconHint: 'Some icons: house.fill, sofa.fill, bed.double.fill, fork.knife, desktopcomputer, tv.fill',
    },
  ])('names every field by its caption and hint in $language', async (c) => {
    const ed = await zoneList(zoneFixtures('Salon'), newFake(), c.language);
    const values = [1, 'Salon', 'Salon', 'house.fill'];
    c.fields.forEach((label, i) => expect(ed.card(0).getByLabelText(label)).toHaveValue(values[i]));
    expect(ed.card(0).getByText('.json')).toBeInTheDocument();
    expect(ed.card(0).getByText(c.charsHint)).toBeInTheDocument();
    expect(ed.card(0).getByRole('button', { name: '🗑️' })).toHaveAccessibleDescription(c.bin);
    const { add } = c;
    await ed.user.click(ed.inPanel().getByRole('button', { name: add.button }));
    const form = within(ed.inPanel().getAllByLabelText(add.name).at(-1)!.closest<HTMLElement>('.card')!);
    await ed.user.keyboard('Cuisine');
    expect(form.getByLabelText(add.preview)).toHaveValue('Cuisine.json');
    expect(form.getByLabelText(add.icon)).toHaveValue('house.fill');
    expect(form.getByText(c.iconHint)).toBeInTheDocument();
  });

  it("marks repeated ids and shows the store's refusal in the error card", async () => {
    const ed = await zoneList([
      { id: 2, name: 'A', data: zoneData({}) },
      { id: 2, name: 'B', data: zoneData({}) },
      { id: 3, name: 'C', data: zoneData({}) },
    ]);
    for (const n of [0, 1]) {
      expect(ed.card(n).getByLabelText('ID')).toBeInvalid();
      expect(ed.card(n).getByLabelText('ID')).toHaveAccessibleDescription('Cet ID est déjà utilisé');
    }
    expect(ed.card(2).getByLabelText('ID')).toBeValid();
    expect(ed.card(2).queryByText('Cet ID est déjà utilisé')).toBeNull();
    fireEvent.change(ed.card(2).getByLabelText('ID'), { target: { value: '2' } });
    // The typed id stays in the field, marked; the store keeps the last free one.
    expect(ed.card(2).getByLabelText('ID')).toHaveValue(2);
    expect(ed.card(2).getByLabelText('ID')).toHaveAccessibleDescription('Cet ID est déjà utilisé');
    expect(ed.state().zonesConfig!.zones[2]!.id).toBe(3);
    expect(ed.errorLine()).toBe("⚠️ L'ID 2 est déjà utilisé par une autre zone");
    fireEvent.change(ed.card(2).getByLabelText('ID'), { target: { value: '' } });
    expect(ed.state().zonesConfig!.zones[2]!.id).toBe(0);
  });

  it('sends an icon as typed, untrimmed', async () => {
    const ed = await zoneList(zoneFixtures('Salon'));
    const field = ed.card(0).getByLabelText(/Icône SF Symbol/);
    fireEvent.change(field, { target: { value: ' sofa.fill ' } });
    expect(ed.state().zonesConfig!.zones[0]!).toMatchObject({ icon: ' sofa.fill ' });
    expect(field).toHaveValue(' sofa.fill ');
  });

  it.each([
    ['leaving the field', ' cuisine_2 ', (f: HTMLElement) => f.blur(), 'cuisine_2'],
    ['pressing Enter', 'cuisine-3', (f: HTMLElement) => fireEvent.keyDown(f, { key: 'Enter' }), 'cuisine-3'],
  ])('commits a typed file name on %s, trimmed; Save moves the file', async (_label, text, commit, stored) => {
    const ed = await zoneList(zoneFixtures('Salon', 'Cuisine'));
    const field = ed.card(1).getByLabelText(/Nom du fichier/);
    field.focus();
    fireEvent.change(field, { target: { value: text } });
    expect(ed.state().zonesConfig!.zones[1]!.filename).toBe('Cuisine');
    await act(async () => {
      commit(field);
    });
    await waitFor(() => expect(ed.state().zonesConfig!.zones[1]!.filename).toBe(stored));
    expect(projectFiles(ed.folder)).toEqual(['Cuisine.json', 'Salon.json', 'zones.config.json']);
    expect(field).toHaveValue(stored);
    expect(field).not.toHaveFocus();
    await act(() => ed.state().saveProject());
    expect(projectFiles(ed.folder)).toEqual(['Salon.json', `${stored}.json`, 'zones.config.json'].sort());
  });

  it.each([
    ['cleared', ''],
    ['equal once trimmed', ' Cuisine '],
  ])('sends nothing for a file name %s', async (_label, text) => {
    const ed = await zoneList(zoneFixtures('Salon', 'Cuisine'));
    const field = ed.card(1).getByLabelText(/Nom du fichier/);
    fireEvent.focus(field);
    fireEvent.change(field, { target: { value: text } });
    fireEvent.blur(field);
    await act(async () => {});
    expect(ed.fake.calls).toEqual([]);
    expect(field).toHaveValue(text);
  });

  it('keeps the file name being typed when an earlier move ends', async () => {
    const fake = newFake();
    const ed = await zoneList(zoneFixtures('Salon', 'Cuisine'), fake);
    const gate = fake.hold({ cmd: 'exists' });
    fireEvent.change(ed.card(0).getByLabelText('Nom de la zone'), { target: { value: 'Séjour' } });
    await gate.reached;
    const field = ed.card(1).getByLabelText(/Nom du fichier/);
    await ed.user.click(field);
    await ed.user.keyboard('_bis');
    await act(async () => {
      gate.release();
    });
    await waitFor(() => expect(names(ed)).toEqual(['Séjour', 'Cuisine']));
    expect(field).toHaveValue('Cuisine_bis');
    expect(field).toHaveFocus();
  });

  it('keeps every character typed into a zone name while the look for its file is slow', async () => {
    const fake = newFake();
    fake.inject({ cmd: 'exists', delayMs: 15 });
    const ed = await zoneList(zoneFixtures('Salon'), fake);
    const field = ed.card(0).getByLabelText('Nom de la zone');
    await ed.user.click(field);
    await ed.user.keyboard('{End} de jardin');
    expect(field).toHaveValue('Salon de jardin');
    await waitFor(() => expect(names(ed)).toEqual(['Salon de jardin']), { timeout: 3000 });
    expect(field).toHaveValue('Salon de jardin');
    await waitFor(() => expect(ed.state().zonesConfig!.zones[0]!.filename).toBe('Salondejardin'));
    expect(projectFiles(ed.folder)).toEqual(['Salon.json', 'zones.config.json']);
  });

  it.each([
    ['fr' as const, 'Le fichier Salon.json est déjà utilisé : la zone garde son fichier actuel'],
    ['en' as const, 'The file Salon.json is already in use: the zone keeps its current file'],
  ])('keeps a typed name whose file is taken, with the reason beside it (%s)', async (language, message) => {
    const ed = await zoneList(zoneFixtures('Salon', 'Cuisine'), newFake(), language);
    // The same element throughout: the card stays when the other one goes.
    const field = ed.card(1).getAllByRole('textbox')[0]!;
    fireEvent.change(field, { target: { value: 'Salon' } });
    await waitFor(() => expect(field).toHaveAccessibleDescription(message));
    expect(field).toHaveValue('Salon');
    expect(field).toBeInvalid();
    expect(ed.state().zonesConfig!.zones[1]).toMatchObject({ name: 'Salon', filename: 'Cuisine' });
    expect(ed.errorLine()).toBe('⚠️ Une zone avec le fichier "Salon.json" existe déjà');
    // Free again once the other zone is gone: the file name follows and the message goes.
    await act(() => ed.state().deleteZone(1));
    await waitFor(() => expect(ed.state().zonesConfig!.zones[0]!.filename).toBe('Salon'));
    expect(field).toBeValid();
    expect(field).not.toHaveAccessibleDescription();
  });
});

describe('add form', () => {
  it("takes the focus, previews the store's file name and keeps its text on Cancel", async () => {
    const ed = await zoneList(zoneFixtures('Salon'));
    await ed.user.click(ed.addButton()!);
    const name = ed.addForm().getByLabelText('Nom de la zone');
    expect(name).toHaveFocus();
    const create = ed.createButton()!;
    const preview = () => ed.inPanel().queryByLabelText('Fichier qui sera créé');
    expect(preview()).toBeNull();
    for (const [typed, file, enabled] of [
      ['   ', 'zone.json', false],
      ["Chambre d'Élise", 'ChambredElise.json', true],
      ['!!!', 'zone.json', true],
    ] as const) {
      fireEvent.change(name, { target: { value: typed } });
      expect(preview()).toHaveValue(file);
      expect(preview()).toHaveAttribute('readonly');
      if (enabled) expect(create).toBeEnabled();
      else expect(create).toBeDisabled();
    }
    fireEvent.change(ed.addForm().getByLabelText('Icône SF Symbol'), { target: { value: 'bed.double.fill' } });
    await ed.user.click(ed.inPanel().getByRole('button', { name: '✕ Annuler' }));
    expect(ed.createButton()).toBeNull();
    await ed.user.click(ed.addButton()!);
    expect(ed.addForm().getByLabelText('Nom de la zone')).toHaveValue('!!!');
    expect(ed.addForm().getByLabelText('Icône SF Symbol')).toHaveValue('bed.double.fill');
    expect(ed.fake.calls).toEqual([]);
  });

  it('waits for the store, adds once whatever the clicks, then clears and closes', async () => {
    const fake = newFake();
    const ed = await zoneList(zoneFixtures('Salon'), fake);
    await ed.user.click(ed.addButton()!);
    await ed.user.type(ed.addForm().getByLabelText('Nom de la zone'), ' Cuisine ');
    const gate = fake.hold({ cmd: 'write_text_file' });
    const create = ed.createButton()!;
    await ed.user.click(create);
    await gate.reached;
    expect(create).toBeDisabled();
    await ed.user.click(create);
    expect(ed.addForm().getByLabelText('Nom de la zone')).toBeInTheDocument();
    await act(async () => {
      gate.release();
    });
    await waitFor(() => expect(ed.createButton()).toBeNull());
    expect(names(ed)).toEqual(['Salon', 'Cuisine']);
    expect(ed.errorLine()).toBeNull();
    await ed.user.click(ed.addButton()!);
    expect(ed.addForm().getByLabelText('Nom de la zone')).toHaveValue('');
    expect(ed.addForm().getByLabelText('Icône SF Symbol')).toHaveValue('house.fill');
  });

  it("closes and clears after a refusal too, the store's message above the cards", async () => {
    const ed = await zoneList(zoneFixtures('Salon'));
    await ed.user.click(ed.addButton()!);
    await ed.user.type(ed.addForm().getByLabelText('Nom de la zone'), 'Salon');
    await ed.user.click(ed.createButton()!);
    await waitFor(() => expect(ed.createButton()).toBeNull());
    expect(ed.addButton()).toBeInTheDocument();
    const error = ed.inPanel().getByText('⚠️ Une zone avec le fichier "Salon.json" existe déjà');
    // Above the first zone card.
    expect(error.compareDocumentPosition(ed.inPanel().getByLabelText('ID'))).toBe(Node.DOCUMENT_POSITION_FOLLOWING);
    expect(names(ed)).toEqual(['Salon']);
  });
});

describe('zone delete warning', () => {
  const warningOf = (ed: Awaited<ReturnType<typeof zoneList>>, n: number) =>
    ed.card(n).queryByRole('alertdialog', { name: '⚠️ Supprimer cette zone ?' });

  it('names the stored file in strong text, markup as text, and deletes on confirmation', async () => {
    const markup = '<img src=x onerror=alert(1)>';
    const ed = await zoneList([
      { id: 1, name: 'Salon', data: zoneData({}) },
      { id: 2, name: 'Cuisine', filename: markup, data: zoneData({}) },
    ]);
    const field = ed.card(1).getByLabelText(/Nom du fichier/);
    fireEvent.change(field, { target: { value: 'typed' } });
    await ed.user.click(ed.card(1).getByRole('button', { name: '🗑️' }));
    expect(ed.card(1).queryByRole('button', { name: '🗑️' })).toBeNull();
    const warning = warningOf(ed, 1)!;
    expect(within(warning).getByText(`${markup}.json`).tagName).toBe('STRONG');
    expect(warning.querySelector('img')).toBeNull();
    expect(warning.textContent).toBe(
      '⚠️ Supprimer cette zone ?' +
        `Le fichier ${markup}.json sera supprimé définitivement.Cette action est irréversible !` +
        'Annuler🗑️ Supprimer définitivement',
    );
    // Opening another zone's warning closes this one.
    await ed.user.click(ed.card(0).getByRole('button', { name: '🗑️' }));
    expect(ed.inPanel().getAllByRole('alertdialog')).toHaveLength(1);
    expect(warningOf(ed, 0)).toBeInTheDocument();
    expect(ed.card(1).getByRole('button', { name: '🗑️' })).toBeInTheDocument();
    await ed.user.click(ed.card(1).getByRole('button', { name: '🗑️' }));
    // The second click of a double click never confirms.
    fireEvent.click(ed.inPanel().getByRole('button', { name: '🗑️ Supprimer définitivement' }), { detail: 2 });
    await act(async () => {});
    expect(warningOf(ed, 1)).toBeInTheDocument();
    expect(ed.fake.calls).toEqual([]);
    await ed.user.click(ed.inPanel().getByRole('button', { name: '🗑️ Supprimer définitivement' }));
    expect(ed.inPanel().queryByRole('alertdialog')).toBeNull();
    await waitFor(() => expect(names(ed)).toEqual(['Salon']));
    expect(fs.existsSync(path.join(ed.folder, `${markup}.json`))).toBe(false);
  });

  it('closes once no zone holds its id, so no other card inherits it', async () => {
    const ed = await zoneList(zoneFixtures('Salon', 'Cuisine'));
    await ed.user.click(ed.card(0).getByRole('button', { name: '🗑️' }));
    fireEvent.change(ed.card(0).getByLabelText('ID'), { target: { value: '7' } });
    expect(ed.inPanel().queryByRole('alertdialog')).toBeNull();
    expect(ed.card(0).getByRole('button', { name: '🗑️' })).toBeInTheDocument();
    // Cuisine takes the former id: the warning does not come back on it.
    fireEvent.change(ed.card(1).getByLabelText('ID'), { target: { value: '1' } });
    expect(ed.state().zonesConfig!.zones.map((z) => z.id)).toEqual([7, 1]);
    expect(ed.inPanel().queryByRole('alertdialog')).toBeNull();
    await ed.user.click(ed.card(1).getByRole('button', { name: '🗑️' }));
    await ed.user.click(ed.inPanel().getByRole('button', { name: 'Annuler' }));
    expect(ed.inPanel().queryByRole('alertdialog')).toBeNull();
    expect(names(ed)).toEqual(['Salon', 'Cuisine']);
  });

  it('stays open through an edit that keeps its id', async () => {
    const ed = await zoneList(zoneFixtures('Salon', 'Cuisine'));
    await ed.user.click(ed.card(1).getByRole('button', { name: '🗑️' }));
    fireEvent.change(ed.card(1).getByLabelText(/Icône SF Symbol/), { target: { value: 'fork.knife' } });
    expect(warningOf(ed, 1)).toBeInTheDocument();
  });
});

describe('typing into a zone card', () => {
  const sequences = [
    {
      what: '"Cuisine 2" into the name of Salon beside Cuisine',
      field: 'Nom de la zone',
      text: 'Cuisine 2',
      // Each key's work is done once the file name follows the name, or waits for it.
      settled: (ed: Awaited<ReturnType<typeof zoneList>>) => {
        const zone = ed.state().zonesConfig!.zones[0]!;
        const wanted = filenameFromName(zone.name);
        return zone.filename === wanted || ed.state().zoneClashes.get(zone.id)?.filename === wanted;
      },
      end: { id: 1, name: 'Cuisine 2', filename: 'Cuisine2' },
      shown: 'Cuisine 2',
    },
    {
      what: '"25" into the id of zone 1 beside id 2',
      field: 'ID',
      text: '25',
      settled: () => true,
      end: { id: 25, name: 'Salon', filename: 'Salon' },
      shown: 25,
    },
  ];
  const cases = sequences.flatMap((sequence) => [
    { ...sequence, pace: 'all keys before any settles' },
    { ...sequence, pace: 'each key settled' },
  ]);

  it.each(cases)('$what, $pace, ends as typed', async ({ field, text, settled, end, shown, pace }) => {
    const fake = newFake();
    const ed = await zoneList(zoneFixtures('Salon', 'Cuisine'), fake);
    const input = ed.card(0).getByLabelText(field);
    await ed.user.clear(input);
    await waitFor(() => expect(settled(ed)).toBe(true));
    if (pace === 'each key settled') {
      for (const key of text) {
        await ed.user.type(input, key);
        await waitFor(() => expect(settled(ed)).toBe(true));
      }
    } else {
      fake.inject({ cmd: 'exists', delayMs: 20 });
      await ed.user.type(input, text);
    }
    await waitFor(() => expect(ed.state().zonesConfig!.zones[0]).toMatchObject(end));
    expect(input).toHaveValue(shown);
    expect(input).toBeValid();
    expect(ed.state().zoneClashes.size).toBe(0);
    expect(ed.errorLine()).toBeNull();
  });

  it('a name and an id that end on a clash show what was typed and why; the store keeps the last free ones', async () => {
    const ed = await zoneList(zoneFixtures('Salon', 'Cuisine'));
    const name = ed.card(0).getByLabelText('Nom de la zone');
    const id = ed.card(0).getByLabelText('ID');
    await ed.user.clear(name);
    await ed.user.type(name, 'Cuisine');
    await waitFor(() =>
      expect(name).toHaveAccessibleDescription(
        'Le fichier Cuisine.json est déjà utilisé : la zone garde son fichier actuel',
      ),
    );
    await ed.user.clear(id);
    await ed.user.type(id, '2');
    expect(name).toHaveValue('Cuisine');
    expect(id).toHaveValue(2);
    expect(id).toBeInvalid();
    expect(id).toHaveAccessibleDescription('Cet ID est déjà utilisé');
    expect(ed.state().zonesConfig!.zones[0]).toMatchObject({ id: 0, name: 'Cuisine', filename: 'Cuisin' });
    expect(ed.errorLine()).toBe("⚠️ L'ID 2 est déjà utilisé par une autre zone");
  });
});
