// A project of many zones on disk, opened through the real store over the fake native side,
// with every zone expanded, one zone selected and the issue panel open.
import * as fs from 'node:fs';
import * as path from 'node:path';
import { FakeNative, makeTempFolder, removeTempFolder } from '../../../tests/fake-native';
import { bigZone } from '../../model/fixtures';
import { createProjectStore } from '../../store';
import type { ProjectStoreApi } from '../../store';

export interface BigProject {
  folder: string;
  store: ProjectStoreApi;
  /** The zone that the keystrokes edit (the middle one). */
  editedZoneId: number;
  dispose(): void;
}

export async function openBigProject(zoneCount: number, devicesPerZone: number): Promise<BigProject> {
  const folder = makeTempFolder('orlune-big-');
  const zones = [];
  for (let id = 1; id <= zoneCount; id++) {
    const filename = `zone${id}`;
    zones.push({ id, name: `Zone ${id}`, filename, icon: 'house.fill' });
    const data = { ...bigZone(devicesPerZone, true), zone_id: id, room_name: `Pièce ${id}` };
    fs.writeFileSync(path.join(folder, `${filename}.json`), JSON.stringify(data, null, 2));
  }
  fs.writeFileSync(path.join(folder, 'zones.config.json'), JSON.stringify({ zones }, null, 2));

  const fake = new FakeNative().answerDialog(folder);
  const store = createProjectStore(fake.commands);
  await store.getState().openProject();
  const state = store.getState();
  if (state.loadedZones.size !== zoneCount) throw new Error(`opened ${state.loadedZones.size} of ${zoneCount} zones`);
  for (const { id } of zones) store.getState().toggleZone(id);
  const editedZoneId = Math.ceil(zoneCount / 2);
  store.getState().selectItem({ type: 'zone', zoneId: editedZoneId });
  store.getState().setShowErrorPanel(true);
  return { folder, store, editedZoneId, dispose: () => removeTempFolder(folder) };
}
