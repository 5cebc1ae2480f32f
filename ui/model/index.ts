// The zone document model: records, templates, the file form, validation and device operations.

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
export { MAX_JSON_DEPTH, memberOrder, parseJson, stringifyJson, withMember, withMembers } from './json';
export {
  ZoneShapeError,
  countIssues,
  isJoinMissing,
  isWebSocketUrl,
  prepareRemoval,
  validateAudioZone,
  validateBlind,
  validateGlobal,
  validateHVAC,
  validateLight,
  validateLightPreset,
  validateVideoSource,
  validateVideoZone,
  validateZone,
  validateZoneFields,
} from './validation';
export { sharedEnds } from './lists';
export type { DeviceChanges, DeviceKind, KindChanges, SetLoadedZones } from './mutations';
export {
  DeviceMutations,
  applyDeviceChange,
  collectIssues,
  deviceChanges,
  deviceKinds,
  nextSourceId,
} from './mutations';
