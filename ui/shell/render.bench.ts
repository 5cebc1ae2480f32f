// @vitest-environment jsdom
// One keystroke of the room-name field in a project of 50 and of 500 zones (20 devices each,
// every zone expanded, issue panel open): which components render (the same set at both
// sizes), and how long the store update plus React's commit take.
import { act, render } from '@testing-library/react';
import { Profiler, createElement } from 'react';
import type { ProfilerOnRenderCallback } from 'react';
import { afterAll, bench, describe } from 'vitest';
import { App } from './App';
import { setupTranslations } from '../shared';
import { ProjectStoreProvider } from './store';
import { openBigProject } from './test-support/bigProject';
import type { BigProject } from './test-support/bigProject';
import { rendersDuring, totalRenders } from './test-support/renderCounts';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
setupTranslations();

interface Mounted {
  project: BigProject;
  container: Element;
  commitMs: number[];
  keystrokes: number;
}

async function mount(zoneCount: number): Promise<Mounted> {
  const project = await openBigProject(zoneCount, 20);
  const commitMs: number[] = [];
  const onRender: ProfilerOnRenderCallback = (_id, _phase, actualDuration) => {
    commitMs.push(actualDuration);
  };
  const { container } = render(
    createElement(
      Profiler,
      { id: 'root', onRender },
      createElement(ProjectStoreProvider, { store: project.store }, createElement(App)),
    ),
  );
  return { project, container, commitMs, keystrokes: 0 };
}

function keystroke(mounted: Mounted): void {
  const { store, editedZoneId } = mounted.project;
  mounted.keystrokes++;
  const text = `Pièce ${editedZoneId} ${'x'.repeat(mounted.keystrokes % 40)}`;
  act(() => store.getState().updateZoneData(editedZoneId, 'room_name', text));
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? 0;
}

const sizes = [50, 500] as const;
const mountedBySize = new Map<number, Mounted>();
for (const size of sizes) mountedBySize.set(size, await mount(size));

// Render counts of one keystroke, printed once per size.
for (const size of sizes) {
  const mounted = mountedBySize.get(size)!;
  const counts = rendersDuring(() => keystroke(mounted));
  console.log(
    `[render-count] ${size} zones x 20 devices: ${totalRenders(counts)} component renders ` +
      JSON.stringify(Object.fromEntries(counts)),
  );
}

afterAll(() => {
  for (const [size, mounted] of mountedBySize) {
    const commits = mounted.commitMs.slice(1);
    console.log(
      `[render-count] ${size} zones: React commit (Profiler actualDuration) median ${median(commits).toFixed(2)} ms over ${commits.length} keystrokes`,
    );
    mounted.project.dispose();
  }
});

describe('room-name keystroke (store update + commit)', () => {
  for (const size of sizes) {
    bench(`${size} zones x 20 devices, all expanded, panel open`, () => keystroke(mountedBySize.get(size)!), {
      iterations: 50,
      time: 0,
    });
  }
});
