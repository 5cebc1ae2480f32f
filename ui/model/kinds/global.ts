// The zone's global commands: one object of power joins, not a list.

import type { JoinRule } from '../checks';
import { withMember } from '../json';
import type { CommandJoins, JoinNumber } from '../records';
import { setJoin, singleKind } from './kind';

export interface GlobalControl {
  commands: CommandJoins;
}

const powerJoin = (key: string): JoinRule => ({
  group: 'digital',
  key,
  id: key,
  severity: 'warning',
  message: `ID Crestron '${key}' global manquant`,
});

export const globalKind = singleKind({
  kind: 'global',
  key: 'global',
  isList: false,
  issueKind: 'global',
  category: 'Global',
  joins: [powerJoin('power_on'), powerJoin('power_off')],
  changes: {
    /** Every global join is digital. */
    updateGlobalCommand: (devices, key: string, value: JoinNumber) =>
      withMember(devices, 'global', setJoin(devices.global, 'digital', key, value)),
  },
  added: {},
});
