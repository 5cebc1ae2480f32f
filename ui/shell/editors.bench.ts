// @vitest-environment jsdom
// Device panels of a zone of 1,000 lights (half RGB, joins empty: about 4,500 issues) and of a
// mixed 1,000-device zone: which components one keystroke renders (only the touched card and
// the panel), and how long keystrokes, additions, deletions and opening a panel take in jsdom.
import * as fs from 'node:fs';
import * as path from 'node:path';
import { act, fireEvent, render } from '@testing-library/react';
import { Profiler, createElement } from 'react';
import type { ProfilerOnRenderCallback } from 'react';
import { afterAll, bench, describe } from 'vitest';
import { FakeNative, makeTempFolder, removeTempFolder } from '../../tests/fake-native';
import { emptyLight, fixedLabel } from '../model/fixtures';
import { i18n, setupTranslations } from '../shared';
import { App, ProjectStoreProvider } from '.';
import type { SelectedItem } from '.';
import { rendersDuring, totalRenders } from './test-support/renderCounts';
import { createProjectStore } from '../store';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
setupTranslations();
await i18n.changeLanguage('fr');

const label = fixedLabel;

function mixedDevices() {
  const joins = (keys: string[]) => Object.fromEntries(keys.map((k, i) => [k, i]));
  return {
    lights: Array.from({ length: 300 }, (_, i) => emptyLight(i)),
    blinds: Array.from({ length: 200 }, (_, i) => ({
      name: label('B', i),
      commands: { digital: joins(['up', 'stop']) },
    })),
    audio_zones: Array.from({ length: 150 }, (_, i) => ({
      name: label('A', i),
      commands: { digital: {}, ushort: joins(['volume']) },
    })),
    video_zones: Array.from({ length: 100 }, (_, i) => ({
      name: label('V', i),
      commands: { ushort: { source_select: null }, digital: joins(['arrow_up', 'enter']) },
      sources: [
        { id: 1, name: 'S1', icon: 'tv.fill', show_keypad: false },
        { id: 2, name: '', icon: 'tv.fill', show_keypad: true },
      ],
    })),
    hvac: Array.from({ length: 150 }, (_, i) => ({ name: label('H', i), commands: { ushort: {} } })),
    light_presets: Array.from({ length: 100 }, (_, i) => ({
      name: label('P', i),
      join_id: null,
      icon: 'sun.max.fill',
    })),
    global: { commands: { digital: { power_on: 1, power_off: null } } },
  };
}

const folder = makeTempFolder('orlune-editors-bench-');
const zone = (id: number, name: string, devices: unknown) => ({
  entry: { id, name, filename: name, icon: 'house.fill' },
  data: { zone_id: id, room_name: name, ws_url: 'ws://host', devices },
});
const zones = [
  zone(1, 'Lumieres', { lights: Array.from({ length: 1000 }, (_, i) => emptyLight(i)) }),
  zone(2, 'Mixte', mixedDevices()),
];
fs.writeFileSync(path.join(folder, 'zones.config.json'), JSON.stringify({ zones: zones.map((z) => z.entry) }));
for (const z of zones) fs.writeFileSync(path.join(folder, `${z.entry.filename}.json`), JSON.stringify(z.data));

const fake = new FakeNative();
const store = createProjectStore(fake.commands);
fake.answerDialog(folder);
await store.getState().openProject();

let commitMs = 0;
const onRender: ProfilerOnRenderCallback = (_id, _phase, actualDuration) => {
  commitMs = actualDuration;
};
const { container } = render(
  createElement(Profiler, { id: 'page', onRender }, createElement(ProjectStoreProvider, { store }, createElement(App))),
);
const panel = () => container.querySelector<HTMLElement>('.main-content')!;
const select = (item: SelectedItem) => act(() => store.getState().selectItem(item));
const cards = () => panel().querySelectorAll<HTMLElement>('.card[data-testid="device-card"]');
// Long lists draw only the cards near the top of the panel here (jsdom has no layout): the
// touched card is a drawn one, by its position among the drawn cards.

let typed = 0;
function typeJoin(card: number, caption = 'Power ON') {
  const label = Array.from(cards()[card]!.querySelectorAll('label')).find((l) => l.textContent === caption)!;
  const input = document.getElementById(label.htmlFor) as HTMLInputElement;
  act(() => {
    fireEvent.change(input, { target: { value: typed++ % 2 === 0 ? '12' : '' } });
  });
}
function typeName(card: number) {
  const input = cards()[card]!.querySelector<HTMLInputElement>('input[type="text"]')!;
  act(() => {
    fireEvent.change(input, { target: { value: `${label('L', 2)}${'x'.repeat(typed++ % 40)}` } });
  });
}
const clickText = (text: string) => {
  const button = Array.from(panel().querySelectorAll('button')).find((b) => b.textContent === text)!;
  act(() => {
    fireEvent.click(button);
  });
};

function report(label: string, action: () => void) {
  const counts = rendersDuring(action);
  const listed = [...counts].map(([name, n]) => `${name} ${n}`).join(', ');
  console.log(`[render-count] ${label}: ${totalRenders(counts)} renders in ${commitMs.toFixed(1)} ms (${listed})`);
}

select({ type: 'lights', zoneId: 1 });
console.log(`[issues] zone of 1,000 lights: ${store.getState().loadedZones.get(1)!.errors.length} issues`);
report('join keystroke, 1,000 lights', () => typeJoin(2));
report('name keystroke, 1,000 lights', () => typeName(2));
report('add a light, 1,000 lights', () => clickText('💡 Ajouter une lumière'));
select({ type: 'lights', zoneId: 2 });
report('join keystroke, mixed zone lights', () => typeJoin(2));
select({ type: 'video', zoneId: 2 });
report('join keystroke, mixed zone video', () => typeJoin(50, '⬆️ Up'));

afterAll(() => removeTempFolder(folder));

describe('1,000 lights, half RGB, joins empty', () => {
  bench(
    'open the lights panel',
    () => {
      select({ type: 'zone', zoneId: 1 });
      select({ type: 'lights', zoneId: 1 });
    },
    { time: 0, iterations: 3 },
  );
  bench(
    'join keystroke',
    () => {
      typeJoin(2);
    },
    { setup: () => select({ type: 'lights', zoneId: 1 }), time: 0, iterations: 20 },
  );
  bench(
    'name keystroke',
    () => {
      typeName(2);
    },
    { setup: () => select({ type: 'lights', zoneId: 1 }), time: 0, iterations: 20 },
  );
  bench(
    'add a light, then delete the first card',
    () => {
      clickText('💡 Ajouter une lumière');
      act(() => {
        fireEvent.click(cards()[0]!.querySelector('button')!);
      });
      clickText('Oui');
    },
    { setup: () => select({ type: 'lights', zoneId: 1 }), time: 0, iterations: 3 },
  );
});

describe('mixed 1,000-device zone', () => {
  bench(
    'video join keystroke',
    () => {
      typeJoin(50, '⬆️ Up');
    },
    { setup: () => select({ type: 'video', zoneId: 2 }), time: 0, iterations: 20 },
  );
  bench(
    'open the video panel',
    () => {
      select({ type: 'zone', zoneId: 2 });
      select({ type: 'video', zoneId: 2 });
    },
    { time: 0, iterations: 3 },
  );
});
