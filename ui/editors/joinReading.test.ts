import { describe, expect, it } from 'vitest';
import { isJoinMissing, joinDisplay, readIdText, readJoinText, readPresetJoinText } from './joinReading';

describe('reading typed numbers', () => {
  it.each([
    // text, join field, preset join id, zone or source id
    ['', null, null, 0],
    ['0', 0, 0, 0],
    ['-3', -3, -3, -3],
    ['2.7', 2, 2, 2],
    ['1e3', 1, 1, 1],
    ['.5', Number.NaN, null, 0],
  ])('%j', (text, join, preset, id) => {
    expect(readJoinText(text)).toBe(join);
    expect(readPresetJoinText(text)).toBe(preset);
    expect(readIdText(text)).toBe(id);
  });

  it.each([
    [null, true, ''],
    [undefined, true, ''],
    [Number.NaN, true, ''],
    [false, true, ''],
    ['', true, ''],
    [0, false, '0'],
    [-4, false, '-4'],
    [12, false, '12'],
  ])('a stored %j is missing: %j, shown as %j', (value, missing, shown) => {
    expect(isJoinMissing(value)).toBe(missing);
    expect(joinDisplay(value)).toBe(shown);
  });
});
