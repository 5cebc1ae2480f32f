// HVAC units: a set point and the temperature they read.

import { crestronJoin } from '../checks';
import type { CommandJoins, JoinNumber } from '../records';
import { append, changeList, listKind, mergeAt, removeAt, setJoinAt } from './kind';

/** Its member of the zone's devices. */
const listKey = 'hvac';

export interface HVACUnit {
  name: string;
  commands: CommandJoins;
}

export function newHVAC(): HVACUnit {
  return {
    name: 'Climatisation',
    commands: { ushort: { setpoint_temperature: null, current_temperature: null } },
  };
}

export const hvacKind = listKind({
  kind: 'hvac',
  key: listKey,
  isList: true,
  issueKind: 'hvac',
  category: 'HVAC',
  fallbackLabel: 'HVAC',
  nameMissing: 'Nom manquant',
  joins: [crestronJoin('ushort', 'setpoint_temperature', 'error', 'setpoint')],
  extra: null,
  template: newHVAC,
  changes: {
    updateHVAC: (devices, index: number, partial: Partial<HVACUnit>) =>
      changeList(devices, listKey, (list) => mergeAt(list, index, partial)),
    /** Every join of a unit is a ushort. */
    updateHVACCommand: (devices, index: number, key: string, value: JoinNumber) =>
      changeList(devices, listKey, (list) => setJoinAt(list, index, 'ushort', key, value)),
    addHVAC: (devices) => changeList(devices, listKey, (list) => append(list, newHVAC())),
    deleteHVAC: (devices, index: number) => changeList(devices, listKey, (list) => removeAt(list, index)),
  },
  added: { addHVAC: () => 'hvac' },
});
