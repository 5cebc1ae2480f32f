// What readers get from the store: one object per state, its issue counts included, through
// functions that work detached from the store object (the views' adapter calls them so).
import { describe, expect, it, vi } from 'vitest';
import { countIssues } from '../model';
import { opened, projectWith } from './test-support';

vi.mock('../analytics', () => import('./analytics-mock'));

describe('the object handed out per state', () => {
  it('comes through detached getState and subscribe, new for each change and only then', async () => {
    const { store } = await opened(projectWith([{ id: 1, name: 'Salon' }]));
    const { getState, subscribe } = store;
    const heard: unknown[] = [];
    const stop = subscribe((next) => heard.push(next));
    const before = getState();
    getState().selectItem({ type: 'zone', zoneId: 1 });
    getState().setShowErrorPanel(false);
    expect(heard).toEqual([getState()]);
    expect(getState()).not.toBe(before);
    expect(getState()).toBe(getState());
    stop();
  });

  it('counts the issues of its own issue list, and keeps the counts while that list stays', async () => {
    const { state } = await opened(
      projectWith([
        { id: 1, name: 'Salon' },
        { id: 2, name: 'Cuisine' },
      ]),
    );
    const counts = state().totalErrors;
    expect(counts).toEqual(countIssues(state().allErrors));
    state().toggleZone(1);
    state().selectItem({ type: 'zone', zoneId: 2 });
    expect(state().totalErrors).toBe(counts);

    state().updateZoneData(2, 'ws_url', '');
    state().updateZoneData(1, 'room_name', '');
    const issues = state().allErrors;
    expect(state().totalErrors).toEqual(countIssues(issues));
    expect(state().totalErrors).toEqual({ errors: counts.errors + 2, warnings: counts.warnings });

    state().setAllErrors([]);
    expect(state().totalErrors).toEqual({ errors: 0, warnings: 0 });
    state().goToWelcome();
    expect(state().totalErrors).toEqual({ errors: 0, warnings: 0 });
  });
});
