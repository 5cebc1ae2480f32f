// Where each zone's file sits on disk, as opposed to the file name its entry holds in memory.
// A rename changes only the entry; Save moves the file. Until then the file keeps its former
// name, which no other zone may take, so that the list on disk always names files that exist
// and hold their zone's data, whatever moment the program is stopped at.
import type { ZonesConfig } from '../model';
import { textOf } from './shared';
import type { ZoneKeys } from './zoneKeys';

/** The zone list's own file: never a zone's file. */
export const RESERVED_FILENAME = 'zones.config';

export interface ZoneFiles {
  /** Zone key -> the name (without ".json") under which its file sits on disk now. */
  readonly onDisk: Map<number, string>;
  /**
   * Files of moved zones that the list on disk no longer names, not yet removed: the next
   * successful save removes them.
   */
  readonly toRemove: Set<string>;
  /**
   * Files a save wrote for a zone (name -> zone key) before it failed to write the list: no list
   * on disk names them yet.
   */
  readonly unlisted: Map<string, number>;
  /** Zones (by key) whose file `addZone` wrote and no list on disk names yet. */
  readonly added: Set<number>;
  forget(): void;
}

export function createZoneFiles(): ZoneFiles {
  const files: ZoneFiles = {
    onDisk: new Map(),
    toRemove: new Set(),
    unlisted: new Map(),
    added: new Set(),
    forget() {
      files.onDisk.clear();
      files.toRemove.clear();
      files.unlisted.clear();
      files.added.clear();
    },
  };
  return files;
}

/** `free` and `taken` are known from memory; `ask` needs a look into the folder. */
export type Verdict = 'free' | 'taken' | 'ask';

/**
 * Whether file name `name` is free for the zone of key `key` (null for a zone not yet added).
 * The zone's own file on disk is always free for it: a rename back needs no check.
 */
export function fileVerdict(
  files: ZoneFiles,
  zoneKeys: ZoneKeys,
  config: ZonesConfig,
  key: number | null,
  name: string,
): Verdict {
  if (name === RESERVED_FILENAME) return 'taken';
  if (key !== null && files.onDisk.get(key) === name) return 'free';
  for (const entry of config.zones) {
    const other = zoneKeys.keyOf(entry);
    if (other === key) continue;
    if (textOf(entry.filename) === name || files.onDisk.get(other) === name) return 'taken';
  }
  if (files.toRemove.has(name)) return 'taken';
  const writtenFor = files.unlisted.get(name);
  if (writtenFor !== undefined) return writtenFor === key ? 'free' : 'taken';
  return 'ask';
}

/** Whether some entry of the list (other than `except`) names the file. */
export function isListed(config: ZonesConfig, name: string, except?: unknown): boolean {
  return config.zones.some((e) => e !== except && textOf(e.filename) === name);
}
