import { bench, describe } from 'vitest';
import { bigZone, emptyLight, zoneOfSize } from './fixtures';
import type { Light, ZoneData } from './records';
import { parseJson, stringifyJson } from './json';
import { validateZone } from './validation';

const bare = bigZone(1000, false);
const assigned = bigZone(1000, true);

describe('validateZone, 1,000 devices', () => {
  bench('every join assigned', () => {
    validateZone('Séjour', 'sejour', assigned);
  });
  bench('bare templates (every rule fires)', () => {
    validateZone('Séjour', 'sejour', bare);
  });
});

// What an edit of a big zone costs: validation takes over what the list before had. Each run
// edits the data the run before left, as keystrokes, additions and removals follow one another.
describe('validateZone after an edit, 1,000 lights (about 4,500 issues)', () => {
  const lights = Array.from({ length: 1000 }, (_, i) => emptyLight(i));
  let data: ZoneData = { zone_id: 1, room_name: 'R', ws_url: 'ws://h', devices: { lights } };
  validateZone('Lumieres', 'lumieres', data);
  let typed = 0;
  const edited = (change: (list: readonly unknown[]) => unknown[]) => {
    const next = { ...data, devices: { lights: change(data.devices!.lights!) as Light[] } };
    validateZone('Lumieres', 'lumieres', next, data);
    data = next;
  };
  bench('one record edited (a keystroke)', () => {
    edited((list) => list.map((l, i) => (i === 500 ? { ...(l as object), name: `L${typed++ % 2}` } : l)));
  });
  bench('the first record removed, one added at the end', () => {
    edited((list) => [...list.slice(1), emptyLight(typed++)]);
  });
  bench('the same records in a new list, validated afresh', () => {
    validateZone('Lumieres', 'lumieres', { ...data, devices: { lights: data.devices!.lights!.slice() } });
  });
});

const value = zoneOfSize(1 << 20, stringifyJson);
const text = stringifyJson(value);
// The same file with integer-like member names, which our own reader has to handle.
const indexed = text.replace(/"power_on"/g, '"1"');
const indexedValue = parseJson(indexed);

describe(`read a ${(text.length / 1024).toFixed(0)} KiB zone file`, () => {
  bench('JSON.parse', () => {
    JSON.parse(text);
  });
  bench('parseJson', () => {
    parseJson(text);
  });
  bench('parseJson, integer-like member names', () => {
    parseJson(indexed);
  });
});

describe(`write a ${(text.length / 1024).toFixed(0)} KiB zone file`, () => {
  bench('JSON.stringify(value, null, 2)', () => {
    JSON.stringify(value, null, 2);
  });
  bench('stringifyJson', () => {
    stringifyJson(value);
  });
  bench('stringifyJson, integer-like member names', () => {
    stringifyJson(indexedValue);
  });
});
