// The editor panels, the device kinds they serve and the panel that each selection gets.
import './editors.css';

export type * from './types';
export { ZonesConfigEditor } from './ZonesConfigEditor';
export { ZoneEditor } from './ZoneEditor';
export { JoinNumberInput } from './JoinNumberInput';
export { AudioZonesEditor, BlindsEditor, GlobalCommandsEditor, HvacEditor, LightsEditor } from './DeviceEditors';
export { VideoZonesEditor } from './VideoZonesEditor';
export { LightPresetsEditor, presetIconSuggestions } from './LightPresetsEditor';
export { deviceKindOf, deviceKindRows, boundOperations } from './deviceKinds';
export type { BoundOperations, DeviceEditorProps, DeviceKindRow, VideoSections } from './deviceKinds';
export { getPanelTitle, initialVideoSections, renderPanel, selectedZoneId, useVideoSections } from './panels';
export type { UpdateZoneData, ZoneListOperations } from './panels';
