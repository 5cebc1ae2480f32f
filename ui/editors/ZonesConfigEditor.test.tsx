import { act, fireEvent, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import * as fs from 'node:fs';
import * as path from 'node:path';
import { describe, expect, it } from 'vitest';
import { newFake, openEditor, projectFiles, projectFolder, zoneData } from './test-support';
import type { ZoneFixture } from './test-support';

const zoneFixtures = (...names: string[]): ZoneFixture[] =>
  names.map((name, i) => ({ id: i + 1, name, data: zoneData({}) }));

async function zoneList(fixtures: ZoneFixture[], fake = newFake()) {
  const folder = projectFolder(fixtures);
  const ed = await openEditor(folder, { type: 'zones-config' }, { fake });
  const zoneCards = () =>
    Array.from(ed.panel().querySelectorAll<HTMLElement>('.card')).filter(
      (c) => c.querySelector('.zone-form') && !c.classList.contains('card-add'),
    );
  const card = (n: number) => within(zoneCards()[n]!);
  return { ...ed, folder, card, user: userEvent.setup() };
}

const addForm = () => within(document.querySelector<HTMLElement>('.card-add')!);

const names = (ed: { state: () => { zonesConfig: { zones: { name: string }[] } | null } }) =>
  ed.state().zonesConfig!.zones.map((z) => z.name);

describe('zone list', () => {
  it.each([
    [[], 'Projet vierge. Ajoutez votre première zone !'],
    [['Salon'], '1 zone(s) configurée(s)'],
  ])('counts %j', async (list, line) => {
    const ed = await zoneList(zoneFixtures(...list));
    expect(ed.panel().querySelector('.card .text-muted')!.textContent).toBe(line);
  });

  it('marks repeated ids and shows the store\'s refusal in the error card', async () => {
    const ed = await zoneList([
      { id: 2, name: 'A', data: zoneData({}) },
      { id: 2, name: 'B', data: zoneData({}) },
      { id: 3, name: 'C', data: zoneData({}) },
    ]);
    for (const n of [0, 1]) {
      expect(ed.card(n).getByLabelText('ID')).toHaveClass('error');
      expect(ed.card(n).getByText('Cet ID est déjà utilisé')).toBeInTheDocument();
    }
    expect(ed.card(2).getByLabelText('ID')).not.toHaveClass('error');
    fireEvent.change(ed.card(2).getByLabelText('ID'), { target: { value: '2' } });
    expect(ed.card(2).getByLabelText('ID')).toHaveValue(3);
    expect(ed.panel().querySelector('.card-error')!.textContent).toBe(
      "⚠️ L'ID 2 est déjà utilisé par une autre zone",
    );
    fireEvent.change(ed.card(2).getByLabelText('ID'), { target: { value: '' } });
    expect(ed.state().zonesConfig!.zones[2]!.id).toBe(0);
  });

  it.each([
    ['leaving the field', ' cuisine_2 ', (f: HTMLElement) => fireEvent.blur(f), 'cuisine_2'],
    ['pressing Enter', 'cuisine-3', (f: HTMLElement) => fireEvent.keyDown(f, { key: 'Enter' }), 'cuisine-3'],
  ])('commits a typed file name on %s, trimmed, and moves the file', async (_label, text, commit, stored) => {
    const ed = await zoneList(zoneFixtures('Salon', 'Cuisine'));
    const field = ed.card(1).getByLabelText(/Nom du fichier/);
    field.focus();
    fireEvent.change(field, { target: { value: text } });
    expect(ed.state().zonesConfig!.zones[1]!.filename).toBe('Cuisine');
    await act(async () => {
      commit(field);
    });
    await waitFor(() => expect(ed.state().zonesConfig!.zones[1]!.filename).toBe(stored));
    expect(projectFiles(ed.folder)).toEqual(['Salon.json', `${stored}.json`, 'zones.config.json'].sort());
    expect(field).toHaveValue(stored);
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

  it('keeps every character typed into a zone name while the file moves slowly', async () => {
    const fake = newFake();
    fake.inject({ cmd: 'exists', delayMs: 15 });
    const ed = await zoneList(zoneFixtures('Salon'), fake);
    const field = ed.card(0).getByLabelText('Nom de la zone');
    await ed.user.click(field);
    await ed.user.keyboard('{End} de jardin');
    expect(field).toHaveValue('Salon de jardin');
    await waitFor(() => expect(names(ed)).toEqual(['Salon de jardin']), { timeout: 3000 });
    expect(field).toHaveValue('Salon de jardin');
    expect(ed.state().zonesConfig!.zones[0]!.filename).toBe('Salondejardin');
    expect(projectFiles(ed.folder)).toEqual(['Salondejardin.json', 'zones.config.json']);
  });

  it('shows the stored name again after a refused name change', async () => {
    const ed = await zoneList(zoneFixtures('Salon', 'Cuisine'));
    fireEvent.change(ed.card(1).getByLabelText('Nom de la zone'), { target: { value: 'Salon' } });
    await waitFor(() => expect(ed.card(1).getByLabelText('Nom de la zone')).toHaveValue('Cuisine'));
    expect(ed.panel().querySelector('.card-error')!.textContent).toBe(
      '⚠️ Une zone avec le fichier "Salon.json" existe déjà',
    );
  });
});

describe('add form', () => {
  it('takes the focus, previews the store\'s file name and keeps its text on Cancel', async () => {
    const ed = await zoneList(zoneFixtures('Salon'));
    await ed.user.click(ed.inPanel().getByRole('button', { name: '➕ Ajouter une zone' }));
    const name = addForm().getByPlaceholderText('Ex: Salon');
    expect(name).toHaveFocus();
    const create = ed.inPanel().getByRole('button', { name: '✅ Créer la zone' });
    const preview = () => ed.inPanel().queryByLabelText('Fichier qui sera créé');
    expect(preview()).toBeNull();
    for (const [typed, file, enabled] of [
      ['   ', 'zone.json', false],
      ["Chambre d'Élise", 'ChambredElise.json', true],
      ['!!!', 'zone.json', true],
    ] as const) {
      fireEvent.change(name, { target: { value: typed } });
      expect(preview()).toHaveValue(file);
      expect((create as HTMLButtonElement).disabled).toBe(!enabled);
    }
    fireEvent.change(addForm().getByPlaceholderText('Ex: house.fill'), { target: { value: 'bed.double.fill' } });
    await ed.user.click(ed.inPanel().getByRole('button', { name: '✕ Annuler' }));
    await ed.user.click(ed.inPanel().getByRole('button', { name: '➕ Ajouter une zone' }));
    expect(addForm().getByPlaceholderText('Ex: Salon')).toHaveValue('!!!');
    expect(addForm().getByPlaceholderText('Ex: house.fill')).toHaveValue('bed.double.fill');
  });

  it('waits for the store, adds once whatever the clicks, then clears and closes', async () => {
    const fake = newFake();
    const ed = await zoneList(zoneFixtures('Salon'), fake);
    await ed.user.click(ed.inPanel().getByRole('button', { name: '➕ Ajouter une zone' }));
    await ed.user.type(addForm().getByPlaceholderText('Ex: Salon'), ' Cuisine ');
    const gate = fake.hold({ cmd: 'write_text_file' });
    const create = ed.inPanel().getByRole('button', { name: '✅ Créer la zone' });
    await ed.user.click(create);
    await gate.reached;
    expect(create).toBeDisabled();
    await ed.user.click(create);
    expect(addForm().getByPlaceholderText('Ex: Salon')).toBeInTheDocument();
    await act(async () => {
      gate.release();
    });
    await waitFor(() => expect(ed.panel().querySelector('.card-add')).toBeNull());
    expect(names(ed)).toEqual(['Salon', 'Cuisine']);
    expect(ed.panel().querySelector('.card-error')).toBeNull();
    await ed.user.click(ed.inPanel().getByRole('button', { name: '➕ Ajouter une zone' }));
    expect(addForm().getByPlaceholderText('Ex: Salon')).toHaveValue('');
    expect(addForm().getByPlaceholderText('Ex: house.fill')).toHaveValue('house.fill');
  });

  it('closes and clears after a refusal too, the store\'s message above the cards', async () => {
    const ed = await zoneList(zoneFixtures('Salon'));
    await ed.user.click(ed.inPanel().getByRole('button', { name: '➕ Ajouter une zone' }));
    await ed.user.type(addForm().getByPlaceholderText('Ex: Salon'), 'Salon');
    await ed.user.click(ed.inPanel().getByRole('button', { name: '✅ Créer la zone' }));
    await waitFor(() => expect(ed.panel().querySelector('.card-add')).toBeNull());
    expect(ed.panel().querySelector('.card-error')!.textContent).toBe(
      '⚠️ Une zone avec le fichier "Salon.json" existe déjà',
    );
    expect(names(ed)).toEqual(['Salon']);
  });
});

describe('zone delete warning', () => {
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
    const warning = ed.panel().querySelector('.delete-warning')!;
    expect(warning.querySelector('strong')!.textContent).toBe(`${markup}.json`);
    expect(warning.querySelector('img')).toBeNull();
    expect(warning.querySelector('.delete-warning-text')!.textContent).toBe(
      `Le fichier ${markup}.json sera supprimé définitivement.Cette action est irréversible !`,
    );
    // Opening another zone's warning closes this one.
    await ed.user.click(ed.card(0).getByRole('button', { name: '🗑️' }));
    expect(ed.panel().querySelectorAll('.delete-warning')).toHaveLength(1);
    await ed.user.click(ed.card(1).getByRole('button', { name: '🗑️' }));
    await ed.user.click(ed.inPanel().getByRole('button', { name: '🗑️ Supprimer définitivement' }));
    await waitFor(() => expect(names(ed)).toEqual(['Salon']));
    expect(ed.panel().querySelector('.delete-warning')).toBeNull();
    expect(fs.existsSync(path.join(ed.folder, `${markup}.json`))).toBe(false);
  });

  it('closes once no zone holds its id, so no other card inherits it', async () => {
    const ed = await zoneList(zoneFixtures('Salon', 'Cuisine'));
    await ed.user.click(ed.card(0).getByRole('button', { name: '🗑️' }));
    fireEvent.change(ed.card(0).getByLabelText('ID'), { target: { value: '7' } });
    expect(ed.panel().querySelector('.delete-warning')).toBeNull();
    // Cuisine takes the former id: the warning does not come back on it.
    fireEvent.change(ed.card(1).getByLabelText('ID'), { target: { value: '1' } });
    expect(ed.state().zonesConfig!.zones.map((z) => z.id)).toEqual([7, 1]);
    expect(ed.panel().querySelector('.delete-warning')).toBeNull();
    await ed.user.click(ed.card(1).getByRole('button', { name: '🗑️' }));
    await ed.user.click(ed.inPanel().getByRole('button', { name: 'Annuler' }));
    expect(ed.panel().querySelector('.delete-warning')).toBeNull();
    expect(names(ed)).toEqual(['Salon', 'Cuisine']);
  });
});
