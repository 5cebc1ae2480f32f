import { describe, expect, it, vi } from 'vitest';
import { createWorkQueue, type WorkStep } from './queue';

/** A promise settled from outside, so a test decides when each step ends. */
function gate() {
  let open!: () => void;
  let fail!: (error: unknown) => void;
  const promise = new Promise<void>((resolve, reject) => {
    open = resolve;
    fail = reject;
  });
  return { promise, open, fail };
}

/** Lets every pending promise callback run. */
const settle = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

describe('work queue', () => {
  it('runs steps one at a time in call order, whichever ends first', async () => {
    const queue = createWorkQueue();
    const log: string[] = [];
    const gates = [gate(), gate(), gate()];
    const done = gates.map((g, i) =>
      queue.enqueue(async () => {
        log.push(`start ${i}`);
        await g.promise;
        log.push(`end ${i}`);
      }),
    );
    await settle();
    expect(log).toEqual(['start 0']);
    // The later steps are ready first: they still wait for the first one.
    gates[2]!.open();
    gates[1]!.open();
    await settle();
    expect(log).toEqual(['start 0']);
    gates[0]!.open();
    await Promise.all(done);
    expect(log).toEqual(['start 0', 'end 0', 'start 1', 'end 1', 'start 2', 'end 2']);
  });

  const failures: [string, WorkStep][] = [
    ['rejects', () => Promise.reject(new Error('disk full'))],
    [
      'throws before its first await',
      () => {
        throw new Error('disk full');
      },
    ],
    ['rejects with a bare text', () => Promise.reject('disk full')],
  ];
  it.each(failures)('a step that %s is reported, its call resolves, and the next step runs', async (_how, step) => {
    const report = vi.fn();
    const queue = createWorkQueue(report);
    const later = vi.fn(async () => {});
    await expect(queue.enqueue(step)).resolves.toBeUndefined();
    await queue.enqueue(later);
    expect(later).toHaveBeenCalledOnce();
    expect(report).toHaveBeenCalledOnce();
    expect(String(report.mock.calls[0]![0])).toContain('disk full');
  });

  it('a step failing while others wait does not stop them', async () => {
    const queue = createWorkQueue(() => {});
    const first = gate();
    const ran: number[] = [];
    const done = [
      queue.enqueue(() => first.promise),
      queue.enqueue(async () => void ran.push(1)),
      queue.enqueue(async () => void ran.push(2)),
    ];
    first.fail(new Error('refused'));
    await Promise.all(done);
    expect(ran).toEqual([1, 2]);
  });

  it('a step runs after the call that queued it, so it sees the changes made meanwhile', async () => {
    const queue = createWorkQueue();
    let value = 'at the call';
    let seen = '';
    const done = queue.enqueue(async () => {
      seen = value;
    });
    value = 'right after the call';
    expect(seen).toBe('');
    await done;
    expect(seen).toBe('right after the call');
  });

  it('a call resolves only once its own step has ended', async () => {
    const queue = createWorkQueue();
    const g = gate();
    let ended = false;
    const done = queue.enqueue(async () => {
      await g.promise;
      ended = true;
    });
    let resolved = false;
    void done.then(() => {
      resolved = true;
    });
    await settle();
    expect(resolved).toBe(false);
    g.open();
    await done;
    expect(ended).toBe(true);
  });

  it('a step queued by a running step runs after the steps queued before it', async () => {
    const queue = createWorkQueue();
    const log: string[] = [];
    let inner: Promise<void> = Promise.resolve();
    const outer = queue.enqueue(async () => {
      log.push('outer');
      inner = queue.enqueue(async () => void log.push('inner'));
    });
    const next = queue.enqueue(async () => void log.push('next'));
    await Promise.all([outer, next]);
    await inner;
    expect(log).toEqual(['outer', 'next', 'inner']);
  });
});
