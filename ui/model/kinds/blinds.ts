// Blinds: raised, stopped and lowered by three digital joins.

import { crestronJoin } from '../checks';
import type { CommandJoins, JoinNumber } from '../records';
import { append, changeList, listKind, mergeAt, removeAt, setJoinAt } from './kind';

/** Its member of the zone's devices. */
const listKey = 'blinds';

export interface Blind {
  name: string;
  commands: CommandJoins;
}

export function newBlind(): Blind {
  return {
    name: 'Nouveau store',
    commands: { digital: { up: null, stop: null, down: null } },
  };
}

export const blindKind = listKind({
  kind: 'blinds',
  key: listKey,
  isList: true,
  issueKind: 'blind',
  category: 'Blinds',
  fallbackLabel: 'Store',
  nameMissing: 'Nom manquant',
  joins: [
    crestronJoin('digital', 'up', 'error'),
    crestronJoin('digital', 'stop', 'error'),
    crestronJoin('digital', 'down', 'error'),
  ],
  extra: null,
  template: newBlind,
  changes: {
    updateBlind: (devices, index: number, partial: Partial<Blind>) =>
      changeList(devices, listKey, (list) => mergeAt(list, index, partial)),
    /** Every join of a blind is digital. */
    updateBlindCommand: (devices, index: number, key: string, value: JoinNumber) =>
      changeList(devices, listKey, (list) => setJoinAt(list, index, 'digital', key, value)),
    addBlind: (devices) => changeList(devices, listKey, (list) => append(list, newBlind())),
    deleteBlind: (devices, index: number) => changeList(devices, listKey, (list) => removeAt(list, index)),
  },
  added: { addBlind: () => 'blind' },
});
