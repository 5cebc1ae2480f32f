import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { initAnalytics } from './analytics';
import { setupTranslations } from './shared';
import { App } from './shell';
import './shell/styles.css';

// Not awaited: events reported before the client is ready are dropped.
void initAnalytics();
setupTranslations();

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}
