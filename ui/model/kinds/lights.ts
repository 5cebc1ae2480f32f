// Lights: plain or RGB, switched on and off and dimmed; an RGB light has a join per colour.

import { checkJoins, crestronJoin, type JoinRule } from '../checks';
import type { CommandJoins, DeviceType, JoinGroupName, JoinNumber } from '../records';
import { anyMember, isSet } from '../shape';
import { append, changeList, listKind, mergeAt, removeAt, setJoinAt } from './kind';

/** Its member of the zone's devices. */
const listKey = 'lights';

export interface Light {
  name: string;
  is_rgb: boolean;
  commands: CommandJoins;
}

export function newLight(): Light {
  return {
    name: 'Nouvelle lumière',
    is_rgb: false,
    commands: {
      digital: { power_on: null, power_off: null },
      ushort: { intensity: null },
    },
  };
}

export function newRgbLight(): Light {
  return {
    name: 'Lumière RGB',
    is_rgb: true,
    commands: {
      digital: { power_on: null, power_off: null },
      ushort: { intensity: null, red: null, green: null, blue: null },
    },
  };
}

/** Checked only while `is_rgb` is set. */
const colourJoins: readonly JoinRule[] = ['red', 'green', 'blue'].map((colour): JoinRule => ({
  group: 'ushort',
  key: colour,
  id: colour,
  severity: 'error',
  message: `Lumière RGB : ID '${colour}' manquant`,
}));

export const lightKind = listKind({
  kind: 'lights',
  key: listKey,
  isList: true,
  issueKind: 'light',
  category: 'Lights',
  fallbackLabel: 'Lumière',
  nameMissing: 'Nom manquant',
  joins: [
    crestronJoin('digital', 'power_on', 'error'),
    crestronJoin('digital', 'power_off', 'error'),
    crestronJoin('ushort', 'intensity', 'warning'),
  ],
  extra: (list, record, _index, id, path, zoneFilename) => {
    if (isSet(anyMember(record, 'is_rgb'))) checkJoins(list, record, colourJoins, id, path, zoneFilename);
  },
  template: newLight,
  changes: {
    updateLight: (devices, index: number, partial: Partial<Light>) =>
      changeList(devices, listKey, (list) => mergeAt(list, index, partial)),
    updateLightCommand: (devices, index: number, group: JoinGroupName, key: string, value: JoinNumber) =>
      changeList(devices, listKey, (list) => setJoinAt(list, index, group, key, value)),
    addLight: (devices, isRgb: boolean = false) =>
      changeList(devices, listKey, (list) => append(list, isRgb ? newRgbLight() : newLight())),
    deleteLight: (devices, index: number) => changeList(devices, listKey, (list) => removeAt(list, index)),
  },
  added: { addLight: (isRgb: boolean = false): DeviceType => (isRgb ? 'light_rgb' : 'light') },
});
