// Page tests: the whole frame (sidebar, header, panel) over the real store and the fake native
// side, on a project folder written by the editors' fixtures.
import { render } from '@testing-library/react';
import { driver, openProjectStore } from '../../editors/test-support';
import type { OpenOptions } from '../../editors/test-support';
import type { SelectedItem } from '../../store';
import { App } from '../App';
import { ProjectStoreProvider } from '../store';

export { projectFolder, readProjectFile, zoneData } from '../../editors/test-support';

/** Opens the folder in a fresh store and page, then shows the given selection. */
export async function openPage(folder: string, selection: SelectedItem, options: OpenOptions = {}) {
  const { fake, store } = await openProjectStore(folder, selection, options);
  const view = render(
    <ProjectStoreProvider store={store}>
      <App />
    </ProjectStoreProvider>,
  );
  return driver(fake, store, view);
}
