import { bench, describe } from 'vitest';
import { bigZone, zoneOfSize } from './fixtures';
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
