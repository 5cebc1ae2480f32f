// The device operations of the model bound to one store: built once per store, they keep their
// identity and read the store's latest zones whenever they run.
import { DeviceMutations } from '../model';
import type { ProjectStoreApi } from './types';

const bound = new WeakMap<ProjectStoreApi, DeviceMutations>();

export function deviceOperations(store: ProjectStoreApi): DeviceMutations {
  let ops = bound.get(store);
  if (ops === undefined) {
    const state = () => store.getState();
    ops = DeviceMutations(
      () => state().loadedZones,
      (next) => state().setLoadedZones(next),
      (errors) => state().setAllErrors(errors),
      (flag) => state().setHasUnsavedChanges(flag),
    );
    bound.set(store, ops);
  }
  return ops;
}
