// Video zones: a source selection, the remote's keys, and the zone's sources.

import {
  crestronJoin,
  deviceLabel,
  idMissing,
  isPositive,
  issue,
  requireRecord,
  ZoneShapeError,
  type Issues,
} from '../checks';
import { withMember } from '../json';
import type { CommandJoins, JoinGroup, JoinGroupName, JoinNumber, ZoneDevices } from '../records';
import { anyMember, asList, asObject, isSet } from '../shape';
import { append, changeList, inRange, listKind, mergeAt, removeAt, replaceAt, setJoinAt } from './kind';

/** Its member of the zone's devices. */
const listKey = 'video_zones';

export interface VideoSource {
  id: number;
  name: string;
  icon: string;
  show_keypad: boolean;
}

export interface VideoZone {
  name: string;
  commands: CommandJoins;
  sources?: VideoSource[];
}

/** The remote's keys: every digital join of a video zone, in the template's order. */
export const VIDEO_DIGITAL_KEYS = [
  'arrow_up',
  'arrow_down',
  'arrow_left',
  'arrow_right',
  'enter',
  'menu',
  'exit',
  'play',
  'pause',
  'stop',
  'next',
  'prev',
  'key_0',
  'key_1',
  'key_2',
  'key_3',
  'key_4',
  'key_5',
  'key_6',
  'key_7',
  'key_8',
  'key_9',
] as const;

export type VideoDigitalKey = (typeof VIDEO_DIGITAL_KEYS)[number];

export function newVideoZone(): VideoZone {
  const digital: JoinGroup = {};
  for (const key of VIDEO_DIGITAL_KEYS) digital[key] = null;
  // The only template with `ushort` ahead of `digital`.
  return {
    name: 'Nouvelle zone vidéo',
    commands: { ushort: { source_select: null }, digital },
    sources: [],
  };
}

export function newVideoSource(id: number): VideoSource {
  return { id, name: 'Nouvelle source', icon: 'tv.fill', show_keypad: false };
}

/** A source's issues: its id first, then its name, with a message of its own. */
function checkSource(
  list: Issues,
  source: unknown,
  sourceIndex: number,
  place: string,
  videoId: string,
  videoPath: string,
  zoneFilename: string,
): void {
  requireRecord(source, place, sourceIndex);
  const { label, nameMissing } = deviceLabel(source, 'Source', place, sourceIndex);
  const path = `${videoPath} > ${label}`;
  const id = `${videoId}source-${sourceIndex}-`;
  if (idMissing(anyMember(source, 'id'))) {
    issue(list, id + 'id', path, 'id', 'ID de source manquant', 'error', zoneFilename);
  }
  if (nameMissing) issue(list, id + 'name', path, 'name', 'Nom de source manquant', 'warning', zoneFilename);
}

/**
 * The id for a new source of the video zone at `videoIndex`: the highest id there plus 1 (1 when
 * there is none). Ids that are not set, or are not numbers, count as 0.
 */
export function nextSourceIdIn(devices: unknown, videoIndex: number): number {
  const zones = asList(asObject(devices)?.video_zones);
  const zone = inRange(zones, videoIndex) ? asObject(zones[videoIndex]) : undefined;
  const sources = asList(zone?.sources);
  if (sources.length === 0) return 1;
  let highest = -Infinity;
  for (const source of sources) {
    const id = asObject(source)?.id;
    const value = typeof id === 'number' && Number.isFinite(id) ? id : 0;
    if (value > highest) highest = value;
  }
  return highest + 1;
}

function changeSources(
  devices: ZoneDevices,
  videoIndex: number,
  change: (sources: readonly unknown[]) => unknown[],
): ZoneDevices {
  return changeList(devices, listKey, (zones) =>
    replaceAt(zones, videoIndex, (zone) => {
      const base = asObject(zone) ?? {};
      return withMember(base, 'sources', change(asList(base.sources)));
    }),
  );
}

export const videoKind = listKind({
  kind: 'video',
  key: listKey,
  isList: true,
  issueKind: 'video',
  category: 'Video',
  fallbackLabel: 'Video',
  nameMissing: 'Nom manquant',
  joins: [crestronJoin('ushort', 'source_select', 'error')],
  extra: (list, record, index, id, path, zoneFilename) => {
    const sources = anyMember(record, 'sources');
    if (!isSet(sources)) return;
    const where = `${listKey}[${index}]`;
    if (Array.isArray(sources)) {
      const place = `${where}.sources`;
      for (let i = 0; i < sources.length; i++) checkSource(list, sources[i], i, place, id, path, zoneFilename);
    } else {
      // Something list-like that is no list cannot be walked; anything else is passed over.
      const length = typeof sources === 'string' ? sources.length : anyMember(sources, 'length');
      if (isPositive(length, `${where}.sources.length`)) throw new ZoneShapeError(`${where}.sources is not a list`);
    }
  },
  template: newVideoZone,
  changes: {
    updateVideoZone: (devices, index: number, partial: Partial<VideoZone>) =>
      changeList(devices, listKey, (list) => mergeAt(list, index, partial)),
    updateVideoCommand: (devices, index: number, group: JoinGroupName, key: string, value: JoinNumber) =>
      changeList(devices, listKey, (list) => setJoinAt(list, index, group, key, value)),
    addVideoZone: (devices) => changeList(devices, listKey, (list) => append(list, newVideoZone())),
    deleteVideoZone: (devices, index: number) => changeList(devices, listKey, (list) => removeAt(list, index)),
    /** The id comes from the devices the change is applied to, so additions in a row never collide. */
    addVideoSource: (devices, videoIndex: number) => {
      const id = nextSourceIdIn(devices, videoIndex);
      return changeSources(devices, videoIndex, (sources) => append(sources, newVideoSource(id)));
    },
    updateVideoSource: (devices, videoIndex: number, sourceIndex: number, partial: Partial<VideoSource>) =>
      changeSources(devices, videoIndex, (sources) => mergeAt(sources, sourceIndex, partial)),
    deleteVideoSource: (devices, videoIndex: number, sourceIndex: number) =>
      changeSources(devices, videoIndex, (sources) => removeAt(sources, sourceIndex)),
  },
  // A source is part of its video zone, not a device of its own.
  added: { addVideoZone: () => 'video' },
});
