import { StrictMode } from 'react';
import { createRoot, hydrateRoot } from 'react-dom/client';
import { initAnalytics } from './analytics';
import { setupTranslations } from './shared';
import { App } from './shell';
import './shell/styles.css';

// Not awaited: events reported before the client is ready are dropped.
void initAnalytics();
setupTranslations();

const root = document.getElementById('root');
if (root) {
  const page = (
    <StrictMode>
      <App />
    </StrictMode>
  );
  // The built page arrives with the welcome screen already drawn in the detected language.
  if (root.firstElementChild) hydrateRoot(root, page);
  else createRoot(root).render(page);
}
