import { describe, expect, it, vi } from 'vitest';
import { createStateCore } from './core';

interface Sample {
  count: number;
  label: string;
  list: number[];
  zero: number;
  nan: number;
}

const list = [1];
const initial = (): Sample => ({ count: 0, label: 'a', list, zero: 0, nan: NaN });

/** A core whose view is a frozen copy of the state with a serial number, to tell views apart. */
function sampleCore(start: Sample = initial()) {
  let made = 0;
  const present = vi.fn((state: Sample) => Object.freeze({ ...state, serial: ++made }));
  const core = createStateCore(start, present);
  const heard: [number, number][] = [];
  core.subscribe((next, previous) => heard.push([next.serial, previous.serial]));
  return { core, present, heard };
}

describe('state core', () => {
  it('replaces the state on a change and hands out one object per state', () => {
    const { core, present, heard } = sampleCore();
    const before = core.getState();
    const first = core.getView();
    expect(core.getView()).toBe(first);

    core.setState({ count: 1 });
    expect(core.getState()).toEqual({ ...initial(), count: 1 });
    expect(before.count).toBe(0);
    const second = core.getView();
    expect(second).not.toBe(first);
    expect(second).toMatchObject({ count: 1 });
    expect(core.getView()).toBe(second);
    expect(present).toHaveBeenCalledTimes(2);
    expect(heard).toEqual([[second.serial, first.serial]]);
  });

  it.each<[string, Partial<Sample>, boolean]>([
    ['an empty patch', {}, false],
    ['the values already there', { count: 0, label: 'a', list }, false],
    ['NaN over NaN', { nan: NaN }, false],
    ['-0 over 0', { zero: -0 }, true],
    ['an equal list that is another object', { list: [1] }, true],
    ['one value of several that differs', { count: 0, label: 'b' }, true],
  ])('%s: changed is %s', (_what, patch, changed) => {
    const { core, present, heard } = sampleCore();
    const view = core.getView();
    const calls = present.mock.calls.length;
    core.setState(patch);
    expect(heard).toHaveLength(changed ? 1 : 0);
    expect(core.getView() === view).toBe(!changed);
    expect(present.mock.calls.length - calls).toBe(changed ? 1 : 0);
  });

  it('stops a listener once it unsubscribed; one that subscribes meanwhile hears only later changes', () => {
    const { core, heard } = sampleCore();
    const late: number[] = [];
    let stopLate: (() => void) | null = null;
    const stop = core.subscribe(() => {
      stopLate ??= core.subscribe((next) => late.push(next.count));
    });
    core.setState({ count: 1 });
    expect(late).toEqual([]);
    core.setState({ count: 2 });
    expect(late).toEqual([2]);
    stop();
    stopLate!();
    core.setState({ count: 3 });
    expect(late).toEqual([2]);
    expect(heard).toHaveLength(3);
  });

  it('makes the first view when it is first needed, so it can see what was set up after the core', () => {
    let suffix = '';
    const core = createStateCore({ label: 'a' }, (state) => state.label + suffix);
    suffix = '!';
    expect(core.getView()).toBe('a!');
  });

  describe('batch', () => {
    it('tells the changes made inside it as one, from the state before to the state after', () => {
      const { core, heard } = sampleCore();
      const before = core.getView();
      core.batch(() => {
        core.setState({ count: 1 });
        core.batch(() => core.setState({ label: 'b' }));
        expect(heard).toEqual([]);
        core.setState({ count: 2 });
      });
      expect(core.getState()).toMatchObject({ count: 2, label: 'b' });
      expect(heard).toEqual([[core.getView().serial, before.serial]]);
    });

    it('tells nothing when nothing changed inside it', () => {
      const { core, heard } = sampleCore();
      core.batch(() => core.setState({ count: 0 }));
      expect(heard).toEqual([]);
    });

    it('still tells what changed when its function throws, and lets the error through', () => {
      const { core, heard } = sampleCore();
      expect(() =>
        core.batch(() => {
          core.setState({ count: 5 });
          throw new Error('stop');
        }),
      ).toThrow('stop');
      expect(heard).toHaveLength(1);
      core.setState({ count: 6 });
      expect(heard).toHaveLength(2);
    });
  });
});
