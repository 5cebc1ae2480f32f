export type { SelectedItem, ZoneItemType, AppView } from '../store';
import type { SelectedItem } from '../store';

export type SelectedType = SelectedItem['type'];

export { selectedZoneId } from '../editors';
