// Audio zones: a volume and a mute toggle.

import { crestronJoin } from '../checks';
import type { CommandJoins, JoinGroupName, JoinNumber } from '../records';
import { append, changeList, listKind, mergeAt, removeAt, setJoinAt } from './kind';

/** Its member of the zone's devices. */
const listKey = 'audio_zones';

export interface AudioZone {
  name: string;
  commands: CommandJoins;
}

export function newAudioZone(): AudioZone {
  return {
    name: 'Nouvelle zone audio',
    commands: { digital: { mute_toggle: null }, ushort: { volume: null } },
  };
}

export const audioKind = listKind({
  kind: 'audio',
  key: listKey,
  isList: true,
  issueKind: 'audio',
  category: 'Audio',
  fallbackLabel: 'Audio',
  nameMissing: 'Nom manquant',
  joins: [crestronJoin('ushort', 'volume', 'error')],
  extra: null,
  template: newAudioZone,
  changes: {
    updateAudioZone: (devices, index: number, partial: Partial<AudioZone>) =>
      changeList(devices, listKey, (list) => mergeAt(list, index, partial)),
    updateAudioCommand: (devices, index: number, group: JoinGroupName, key: string, value: JoinNumber) =>
      changeList(devices, listKey, (list) => setJoinAt(list, index, group, key, value)),
    addAudioZone: (devices) => changeList(devices, listKey, (list) => append(list, newAudioZone())),
    deleteAudioZone: (devices, index: number) => changeList(devices, listKey, (list) => removeAt(list, index)),
  },
  added: { addAudioZone: () => 'audio' },
});
