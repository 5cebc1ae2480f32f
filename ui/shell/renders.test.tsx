import { act, fireEvent, render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { App } from './App';
import { setupTranslations } from '../shared';
import { ProjectStoreProvider } from './store';
import { openBigProject } from './test-support/bigProject';
import { renderedInLastCommit } from './test-support/renderCounts';

setupTranslations();

async function keystrokeRenders(zoneCount: number) {
  const project = await openBigProject(zoneCount, 20);
  try {
    const { container } = render(
      <ProjectStoreProvider store={project.store}>
        <App />
      </ProjectStoreProvider>,
    );
    const zone = project.store.getState().loadedZones.get(project.editedZoneId)!;
    const room = String(zone.data?.room_name);
    const before = new Set(zone.errors);
    act(() => project.store.getState().updateZoneData(project.editedZoneId, 'room_name', room + 'x'));
    const after = project.store.getState().loadedZones.get(project.editedZoneId)!.errors;
    // Issues built again by the edit; the devices' issues are the objects they were.
    const rebuilt = after.filter((issue) => !before.has(issue)).length;
    return { counts: renderedInLastCommit(container), issues: after.length, rebuilt };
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
    expect(small.counts.get('App')).toBe(1);
    expect(small.counts.get('ZoneTreeBlock')).toBe(1);
    expect(small.counts.get('ErrorRun')).toBe(1);
    expect(small.rebuilt).toBeGreaterThan(0);
    expect(small.rebuilt).toBeLessThan(small.issues);
    expect(small.counts.get('ErrorRow')).toBe(small.rebuilt);
    expect(small.counts.get('MainHeader')).toBe(1); // the unsaved flag turns on
  });
});

describe('one keystroke in a device card', () => {
  it.each([
    ['a join field', 'input[type="number"]', '7', 'JoinField', ['TextField', 'CheckboxField']],
    ['the name field', 'input[type="text"]', 'Salon', 'TextField', ['JoinField', 'CheckboxField']],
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
      act(() => {
        fireEvent.change(card.querySelector(field)!, { target: { value: text } });
      });
      const counts = renderedInLastCommit(container);
      expect(counts.get('ListCardImpl')).toBe(1);
      expect(counts.get(drawn)).toBe(1);
      for (const name of skipped) expect(counts.get(name), name).toBeUndefined();
    } finally {
      project.dispose();
    }
  });
});
