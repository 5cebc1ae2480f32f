// Light presets: a scene called with one join, shown with an SF Symbol icon.

import { idMissing, issue, textState, ZoneShapeError } from '../checks';
import { anyMember } from '../shape';
import type { JoinNumber } from '../records';
import { append, changeList, listKind, mergeAt, removeAt } from './kind';

/** Its member of the zone's devices. */
const listKey = 'light_presets';

export interface LightPreset {
  name: string;
  join_id: JoinNumber;
  icon: string;
}

export function newLightPreset(): LightPreset {
  return { name: 'Nouveau preset', join_id: null, icon: 'lightbulb.fill' };
}

export const lightPresetKind = listKind({
  kind: 'light-presets',
  key: listKey,
  isList: true,
  issueKind: 'preset',
  category: 'Presets',
  fallbackLabel: 'Preset',
  nameMissing: 'Nom du preset manquant',
  // Its join is a member of its own, not one of its commands.
  joins: [],
  extra: (list, record, index, id, path, zoneFilename) => {
    const icon = textState(anyMember(record, 'icon'));
    if (icon < 0) throw new ZoneShapeError(`${listKey}[${index}].icon is not a text`);
    if (idMissing(anyMember(record, 'join_id'))) {
      issue(list, id + 'join_id', path, 'join_id', "ID Crestron 'join_id' manquant", 'error', zoneFilename);
    }
    if (icon === 0) issue(list, id + 'icon', path, 'icon', 'Icône SF Symbol manquante', 'warning', zoneFilename);
  },
  template: newLightPreset,
  changes: {
    updateLightPreset: (devices, index: number, partial: Partial<LightPreset>) =>
      changeList(devices, listKey, (list) => mergeAt(list, index, partial)),
    addLightPreset: (devices) => changeList(devices, listKey, (list) => append(list, newLightPreset())),
    deleteLightPreset: (devices, index: number) => changeList(devices, listKey, (list) => removeAt(list, index)),
  },
  added: { addLightPreset: () => 'light_preset' },
});
