// Open, then save, a project of 500 zones of 20 devices each through the fake native side on
// real files. The fake counts the time spent in file-system calls; what remains of each run is
// the store's own work (parsing, validation, writing the JSON, encoding and decoding).
import * as fs from 'node:fs';
import * as path from 'node:path';
import { performance } from 'node:perf_hooks';
import { bench, describe } from 'vitest';
import { FakeNative, makeTempFolder, removeTempFolder } from '../../tests/fake-native';
import {
  newAudioZone,
  newBlind,
  newHVAC,
  newLight,
  newLightPreset,
  newRgbLight,
  newVideoSource,
  newVideoZone,
  newZoneData,
  stringifyJson,
} from '../model';
import { createProjectStore } from './index';

const ZONES = 500;

function assignJoins(record: Record<string, unknown>, next: () => number): void {
  const commands = record.commands as Record<string, Record<string, number | null>> | undefined;
  for (const group of Object.values(commands ?? {})) for (const key of Object.keys(group)) group[key] = next();
}

/** 20 devices: 6 lights (2 RGB), 3 blinds, 2 audio zones, 2 video zones with 3 sources, 3 HVAC, 4 presets. */
function zoneData(id: number, name: string) {
  let join = id * 1000;
  const next = () => join++;
  const data = newZoneData(id, name);
  data.ws_url = `ws://10.0.${id % 250}.2:8080`;
  const d = data.devices!;
  d.lights = [0, 1, 2, 3, 4, 5].map((i) => ({ ...(i < 2 ? newRgbLight() : newLight()), name: `Lumière ${i + 1}` }));
  d.blinds = [0, 1, 2].map((i) => ({ ...newBlind(), name: `Store ${i + 1}` }));
  d.audio_zones = [0, 1].map((i) => ({ ...newAudioZone(), name: `Audio ${i + 1}` }));
  d.video_zones = [0, 1].map((i) => ({
    ...newVideoZone(),
    name: `Vidéo ${i + 1}`,
    sources: [1, 2, 3].map((s) => ({ ...newVideoSource(s), name: `Source ${s}` })),
  }));
  d.hvac = [0, 1, 2].map((i) => ({ ...newHVAC(), name: `Clim ${i + 1}` }));
  d.light_presets = [0, 1, 2, 3].map((i) => ({ ...newLightPreset(), name: `Scène ${i + 1}`, join_id: next() }));
  for (const list of [d.lights, d.blinds, d.audio_zones, d.video_zones, d.hvac]) {
    for (const record of list ?? []) assignJoins(record as unknown as Record<string, unknown>, next);
  }
  return data;
}

const folder = makeTempFolder('orlune-bench-');
const zones = Array.from({ length: ZONES }, (_, i) => ({
  id: i + 1,
  name: `Pièce ${i + 1}`,
  filename: `Piece${i + 1}`,
  icon: 'house.fill',
}));
fs.writeFileSync(path.join(folder, 'zones.config.json'), stringifyJson({ zones }));
let bytes = 0;
for (const z of zones) {
  const text = stringifyJson(zoneData(z.id, z.name));
  bytes += text.length;
  fs.writeFileSync(path.join(folder, `${z.filename}.json`), text);
}

interface Sample {
  total: number;
  file: number;
}
const samples: Sample[] = [];

async function openedStore() {
  const fake = new FakeNative();
  const store = createProjectStore(fake.commands);
  fake.answerDialog(folder);
  const started = performance.now();
  await store.getState().openProject();
  const total = performance.now() - started;
  if (store.getState().loadedZones.size !== ZONES) throw new Error(`project did not load: ${store.getState().error}`);
  return { fake, store, total };
}

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? NaN;
};

/** Prints the split of the measured runs (tinybench calls this after warm-up and after the run). */
function report(name: string, mode?: string): void {
  if (mode === 'run' && samples.length > 0) {
    const total = median(samples.map((s) => s.total));
    const file = median(samples.map((s) => s.file));
    const own = median(samples.map((s) => s.total - s.file));
    const where = typeof window === 'undefined' ? 'node' : 'jsdom';
    console.log(
      `${name} (${where}): median of ${samples.length} runs: total ${total.toFixed(1)} ms, ` +
        `file calls ${file.toFixed(1)} ms, store's own work ${own.toFixed(1)} ms`,
    );
  }
  samples.length = 0;
}

describe(`project of ${ZONES} zones x 20 devices (${(bytes / 1048576).toFixed(1)} MiB of zone files)`, () => {
  bench(
    'open',
    async () => {
      const { fake, total } = await openedStore();
      samples.push({ total, file: fake.fileTimeMs });
    },
    { iterations: 10, time: 0, teardown: (_task, mode) => report('open', mode) },
  );

  let saving: Awaited<ReturnType<typeof openedStore>> | undefined;
  bench(
    'save',
    async () => {
      const { fake, store } = saving!;
      store.getState().updateZoneData(1, 'room_name', `Pièce ${samples.length}`);
      fake.fileTimeMs = 0;
      const started = performance.now();
      await store.getState().saveProject();
      const total = performance.now() - started;
      if (store.getState().hasUnsavedChanges || store.getState().error) throw new Error('save failed');
      samples.push({ total, file: fake.fileTimeMs });
    },
    {
      iterations: 10,
      time: 0,
      setup: async () => {
        saving ??= await openedStore();
      },
      teardown: (_task, mode) => {
        report('save', mode);
        if (mode === 'run') removeTempFolder(folder);
      },
    },
  );
});
