import * as fs from 'node:fs';
import * as path from 'node:path';
import { act, fireEvent, render, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { FakeNative, makeTempFolder, removeTempFolder } from '../../tests/fake-native';
import { createProjectStore } from '../store';
import { App } from './App';
import { setupTranslations } from '../shared';
import { ProjectStoreProvider } from './store';
import { openBigProject } from './test-support/bigProject';
import type { BigProject } from './test-support/bigProject';
import { rendersDuring } from './test-support/renderCounts';

setupTranslations();

const zoneEntry = { id: 1, name: 'Salon', filename: 'salon', icon: 'house.fill' };

async function keystrokeRenders(zoneCount: number) {
  const project = await openBigProject(zoneCount, 20);
  try {
    render(
      <ProjectStoreProvider store={project.store}>
        <App />
      </ProjectStoreProvider>,
    );
    const zone = project.store.getState().loadedZones.get(project.editedZoneId)!;
    const room = String(zone.data?.room_name);
    const before = new Set(zone.errors);
    const counts = rendersDuring(() =>
      act(() => project.store.getState().updateZoneData(project.editedZoneId, 'room_name', room + 'x')),
    );
    const after = project.store.getState().loadedZones.get(project.editedZoneId)!.errors;
    // Issues built again by the edit; the devices' issues are the objects they were.
    const rebuilt = after.filter((issue) => !before.has(issue)).length;
    return { counts, issues: after.length, rebuilt };
  } finally {
    project.dispose();
  }
}

describe('one keystroke in a big project', () => {
  it('renders only the edited zone, the issue rows it built again and the frame around them, whatever the zone count', async () => {
    const small = await keystrokeRenders(5);
    const large = await keystrokeRenders(50);
    expect(small.issues).toBeGreaterThan(0);
    expect(Object.fromEntries(large.counts)).toEqual(Object.fromEntries(small.counts));
    expect(small.counts.get('frame')).toBe(1); // the unsaved flag turns on: the close guard arms
    expect(small.counts.get('zone tree block')).toBe(1);
    expect(small.counts.get('issue run')).toBe(1);
    expect(small.rebuilt).toBeGreaterThan(0);
    expect(small.rebuilt).toBeLessThan(small.issues);
    expect(small.counts.get('issue row')).toBe(small.rebuilt);
    expect(small.counts.get('header')).toBe(1); // the unsaved flag turns on
  });
});

describe('a change of the store', () => {
  // Each view reads only its part of the store: once changes are unsaved, a keystroke no longer
  // reaches the frame or the header, and opening the issue panel redraws nothing but the panel.
  const keystroke = (p: BigProject) => p.store.getState().updateZoneData(p.editedZoneId, 'room_name', 'Cuisine');
  const openIssues = (p: BigProject) => p.store.getState().setShowErrorPanel(true);
  it.each([
    ['a second keystroke in the zone', keystroke, ['zone tree block', 'panel'], ['frame', 'header']],
    ['the issue panel opened', openIssues, ['issue panel'], ['frame', 'sidebar', 'header', 'panel']],
  ])('%s draws only the views that read what it changed', async (_label, change, drawn, skipped) => {
    const project = await openBigProject(5, 20);
    try {
      render(
        <ProjectStoreProvider store={project.store}>
          <App />
        </ProjectStoreProvider>,
      );
      act(() => {
        project.store.getState().updateZoneData(project.editedZoneId, 'room_name', 'Salon');
        project.store.getState().setShowErrorPanel(false);
      });
      const counts = rendersDuring(() => act(() => change(project)));
      for (const name of drawn) expect(counts.get(name), name).toBeGreaterThan(0);
      for (const name of skipped) expect(counts.get(name), name).toBeUndefined();
    } finally {
      project.dispose();
    }
  });
});

describe('one keystroke in a device card', () => {
  it.each([
    ['a join field', 'input[type="number"]', '7', 'join field', ['text field', 'checkbox field']],
    ['the name field', 'input[type="text"]', 'Salon', 'text field', ['join field', 'checkbox field']],
  ])('in %s draws that field again and no other field of the card', async (_label, field, text, drawn, skipped) => {
    const project = await openBigProject(1, 21);
    try {
      const { container } = render(
        <ProjectStoreProvider store={project.store}>
          <App />
        </ProjectStoreProvider>,
      );
      act(() => project.store.getState().selectItem({ type: 'lights', zoneId: project.editedZoneId }));
      const card = container.querySelectorAll('.card[data-testid="device-card"]')[1]!;
      const counts = rendersDuring(() =>
        act(() => {
          fireEvent.change(card.querySelector(field)!, { target: { value: text } });
        }),
      );
      expect(counts.get('card')).toBe(1);
      expect(counts.get(drawn)).toBe(1);
      for (const name of skipped) expect(counts.get(name), name).toBeUndefined();
    } finally {
      project.dispose();
    }
  });
});

describe('deleting the first card', () => {
  it('renumbers the cards that moved up without drawing their issue lines again', async () => {
    const folder = makeTempFolder('orlune-renders-');
    try {
      const light = (name: string) => ({ name, commands: { digital: { power_on: 1 }, ushort: {} } });
      const data = { zone_id: 1, room_name: 'R', ws_url: 'ws://h', devices: { lights: ['A', 'B', 'C'].map(light) } };
      fs.writeFileSync(path.join(folder, 'zones.config.json'), JSON.stringify({ zones: [zoneEntry] }));
      fs.writeFileSync(path.join(folder, 'salon.json'), JSON.stringify(data));
      const fake = new FakeNative().answerDialog(folder);
      const store = createProjectStore(fake.commands);
      await store.getState().openProject();
      store.getState().selectItem({ type: 'lights', zoneId: 1 });
      const { container } = render(
        <ProjectStoreProvider store={store}>
          <App />
        </ProjectStoreProvider>,
      );
      const cards = () => [...container.querySelectorAll('.card[data-testid="device-card"]')];
      fireEvent.click(within(cards()[0] as HTMLElement).getByRole('button'));
      const counts = rendersDuring(() =>
        fireEvent.click(within(cards()[0] as HTMLElement).getByRole('button', { name: 'Yes' })),
      );
      expect(cards().map((card) => card.querySelector('.card-title')!.textContent)).toEqual([
        '💡 💡 Lights #1',
        '💡 💡 Lights #2',
      ]);
      expect(counts.get('card')).toBe(2);
      expect(counts.get('issue lines')).toBeUndefined();
      expect(cards()[1]!.querySelectorAll('.error-text')).toHaveLength(2);
    } finally {
      removeTempFolder(folder);
    }
  });
});
