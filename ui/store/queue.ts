// File work runs one step at a time, in call order. A step starts only once the step before it
// has settled, never inside the call that queued it, so it reads the state as every earlier step
// and every change made meanwhile left it. A step that fails is reported and the next one runs
// all the same.

export type WorkStep = () => Promise<void>;

export interface WorkQueue {
  /** Resolves, never rejects, once the step has run to its end or failed. */
  enqueue(step: WorkStep): Promise<void>;
}

const reportToConsole = (error: unknown): void => {
  console.error('project store: step failed', error);
};

export function createWorkQueue(report: (error: unknown) => void = reportToConsole): WorkQueue {
  let tail: Promise<void> = Promise.resolve();
  return {
    enqueue(step) {
      const run = tail.then(step).catch(report);
      tail = run;
      return run;
    },
  };
}
