// A zone is followed across edits of its id by a key attached to its entry object, so queued
// work finds "its" zone even when the id changed while it waited.
import type { ZoneEntry, ZonesConfig } from '../model';

export interface ZoneKeys {
  /** The entry's key, given on first sight. */
  keyOf(entry: ZoneEntry): number;
  /** The entry of the list that carries the key. */
  find(config: ZonesConfig, key: number): ZoneEntry | undefined;
  /** Hands the key on to the entry that replaces the one that had it. */
  follow(entry: ZoneEntry, key: number): void;
}

export function createZoneKeys(): ZoneKeys {
  const keys = new WeakMap<object, number>();
  let nextKey = 1;
  const keyOf = (entry: ZoneEntry): number => {
    let key = keys.get(entry);
    if (key === undefined) {
      key = nextKey++;
      keys.set(entry, key);
    }
    return key;
  };
  return {
    keyOf,
    find: (config, key) => config.zones.find((e) => keyOf(e) === key),
    follow: (entry, key) => {
      keys.set(entry, key);
    },
  };
}
