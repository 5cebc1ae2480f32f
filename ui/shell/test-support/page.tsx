// Page tests: the whole frame (sidebar, header, panel) over the real store and the fake native
// side, on a project folder written by the editors' fixtures.
import { render } from '@testing-library/react';
import { StrictMode } from 'react';
import { driver, openProjectStore } from '../../editors/test-support';
import type { OpenOptions } from '../../editors/test-support';
import type { SelectedItem } from '../../store';
import { App } from '../App';
import { ProjectStoreProvider } from '../store';

export { projectFolder, readProjectFile, zoneData } from '../../editors/test-support';

export interface PageOptions extends OpenOptions {
  /** Drawn under StrictMode, whose doubled effects must change nothing. */
  strict?: boolean;
}

/** Opens the folder in a fresh store and page, then shows the given selection. */
export async function openPage(folder: string, selection: SelectedItem, options: PageOptions = {}) {
  const { fake, store } = await openProjectStore(folder, selection, options);
  const page = (
    <ProjectStoreProvider store={store}>
      <App windowCommands={fake.window} />
    </ProjectStoreProvider>
  );
  const view = render(options.strict ? <StrictMode>{page}</StrictMode> : page);
  return driver(fake, store, view);
}
