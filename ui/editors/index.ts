// The editor panels that the shell's router shows for each selection type.
import './editors.css';

export type * from './types';
export { ZonesConfigEditor } from './ZonesConfigEditor';
export { ZoneEditor } from './ZoneEditor';
export { JoinNumberInput } from './JoinNumberInput';
export {
  AudioZonesEditor,
  BlindsEditor,
  GlobalCommandsEditor,
  HvacEditor,
  LightsEditor,
} from './DeviceEditors';
export { VideoZonesEditor } from './VideoZonesEditor';
export { LightPresetsEditor, presetIconSuggestions } from './LightPresetsEditor';
