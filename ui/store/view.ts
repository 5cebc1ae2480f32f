// What the views alone change: the tree's folding, the selection, the issue panel and the
// standing error. None of it is the project's content, so none of it is unsaved.
import type { StoreContext } from './context';
import type { ProjectActions, SelectedItem } from './types';

export type ViewOperations = Pick<ProjectActions, 'toggleZone' | 'selectItem' | 'dismissError' | 'setShowErrorPanel'>;

export function viewOperations(context: StoreContext): ViewOperations {
  const { setState } = context;

  const toggleZone = (zoneId: number): void => {
    const expanded = new Set(context.state().expandedZones);
    if (expanded.has(zoneId)) expanded.delete(zoneId);
    else expanded.add(zoneId);
    setState({ expandedZones: expanded });
  };

  const selectItem = (item: SelectedItem | null): void => setState({ selectedItem: item });
  const dismissError = (): void => setState({ error: null });
  const setShowErrorPanel = (value: boolean): void => setState({ showErrorPanel: value });

  return { toggleZone, selectItem, dismissError, setShowErrorPanel };
}
