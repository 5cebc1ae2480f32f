// The state core of a store: one state, replaced as a whole by every change and never changed
// in place, and the object that readers get for it. That object is worked out once per state,
// so readers may compare by identity. No framework here: the views reach it through an adapter.

/** Hears every change: the object for the new state, then the one for the state before. */
export type StateListener<V> = (next: V, previous: V) => void;

export interface StateCore<S extends object, V> {
  /** The current state itself. */
  getState(): S;
  /** The object handed out for the current state: the same one until the state changes. */
  getView(): V;
  /** Merges the patch; a patch that holds only the values already there is no change at all. */
  setState(patch: Partial<S>): void;
  /** Holds notifications back while `run` runs: listeners hear its changes as one. */
  batch(run: () => void): void;
  /** Returns the function that stops the listener. */
  subscribe(listener: StateListener<V>): () => void;
}

/**
 * `present` makes the object handed out for a state. It is first called when the view is first
 * needed, so it may read what its owner sets up after the core (the operations, say).
 */
export function createStateCore<S extends object, V>(initial: S, present: (state: S) => V): StateCore<S, V> {
  let state = initial;
  let view: { current: V } | null = null;
  const listeners = new Set<StateListener<V>>();
  let depth = 0;
  // The view from before the first change of the running batch.
  let heldFrom: { current: V } | null = null;

  const getView = (): V => {
    view ??= { current: present(state) };
    return view.current;
  };

  const emit = (next: V, previous: V): void => {
    // A copy: a listener may subscribe or unsubscribe others while it is called.
    for (const listener of [...listeners]) listener(next, previous);
  };

  const setState = (patch: Partial<S>): void => {
    let changed = false;
    for (const key of Object.keys(patch) as (keyof S)[]) {
      if (!Object.is(patch[key], state[key])) {
        changed = true;
        break;
      }
    }
    if (!changed) return;
    const previous = getView();
    state = { ...state, ...patch };
    view = { current: present(state) };
    if (depth > 0) heldFrom ??= { current: previous };
    else emit(view.current, previous);
  };

  const batch = (run: () => void): void => {
    depth++;
    try {
      run();
    } finally {
      depth--;
      if (depth === 0 && heldFrom !== null) {
        const previous = heldFrom.current;
        heldFrom = null;
        const next = getView();
        if (!Object.is(previous, next)) emit(next, previous);
      }
    }
  };

  return {
    getState: () => state,
    getView,
    setState,
    batch,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}
