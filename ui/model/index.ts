// The zone document model: records, templates, the file form, the device kinds, validation and
// device operations.

export type {
  AudioZone,
  Blind,
  CommandJoins,
  DeviceType,
  GlobalControl,
  HVACUnit,
  IssueCounts,
  JoinGroup,
  JoinGroupName,
  JoinNumber,
  Light,
  LightPreset,
  LoadedZone,
  LoadedZonesMap,
  ReadonlyLoadedZones,
  Severity,
  ValidationIssue,
  VideoSource,
  VideoZone,
  ZoneData,
  ZoneDevices,
  ZoneEntry,
  ZonesConfig,
} from './records';
export {
  VIDEO_DIGITAL_KEYS,
  newAudioZone,
  newBlind,
  newHVAC,
  newLight,
  newLightPreset,
  newRgbLight,
  newVideoSource,
  newVideoZone,
  newZoneData,
} from './records';
export type { VideoDigitalKey } from './kinds/video';
export { MAX_JSON_DEPTH, memberOrder, parseJson, stringifyJson, withMember, withMembers } from './json';
export type { JsonObject } from './shape';
export { anyMember, asList, asObject, isSet, member } from './shape';
export type { DeviceKind, DeviceKindModule, IssueKind, ListKind, SingleKind } from './kinds';
export {
  audioKind,
  blindKind,
  deviceKinds,
  globalKind,
  hvacKind,
  lightKind,
  lightPresetKind,
  videoKind,
} from './kinds';
export {
  ZoneShapeError,
  countIssues,
  isJoinMissing,
  isWebSocketUrl,
  prepareRemoval,
  validateDevice,
  validateZone,
  validateZoneFields,
} from './validation';
export { sameElements, sharedEnds } from './lists';
export type { DeviceChanges, KindChanges, SetLoadedZones } from './mutations';
export { DeviceMutations, applyDeviceChange, collectIssues, deviceChanges, nextSourceId } from './mutations';
