export type { SelectedItem, ZoneItemType, AppView } from '../store';
import type { SelectedItem } from '../store';

export type SelectedType = SelectedItem['type'];

/** The selected zone's id, whatever the selection's type; absent for the zone list. */
export function selectedZoneId(selection: SelectedItem): number | undefined {
  return 'zoneId' in selection ? selection.zoneId : undefined;
}
