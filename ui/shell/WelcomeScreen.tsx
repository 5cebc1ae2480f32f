import { useEffect, useRef, useState } from 'react';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { LanguageToggle } from './LanguageToggle';

export interface WelcomeScreenProps {
  onOpenProject: () => unknown;
  onNewProject: () => unknown;
  error: string | null;
}

export function WelcomeScreen({ onOpenProject, onNewProject, error }: WelcomeScreenProps): ReactNode {
  const { t } = useTranslation();
  // One folder dialog at a time: a double click would otherwise open two.
  const running = useRef(false);
  const mounted = useRef(true);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const start = (operation: () => unknown) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    let pending: unknown;
    try {
      pending = operation();
    } catch {
      pending = undefined;
    }
    void Promise.resolve(pending)
      .catch(() => undefined)
      .finally(() => {
        running.current = false;
        if (mounted.current) setBusy(false);
      });
  };

  return (
    <div className="welcome-screen">
      <div className="welcome-language">
        <LanguageToggle />
      </div>
      <img className="welcome-logo" src="/iconModelJPG.jpg" alt="Orlune Logo" />
      <h1>{t('welcome.title')}</h1>
      <p className="welcome-subtitle">{t('welcome.subtitle')}</p>
      <div className="welcome-actions">
        <button type="button" className="btn btn-primary" disabled={busy} onClick={() => start(onOpenProject)}>
          {t('welcome.openProject')}
        </button>
        <button type="button" className="btn btn-secondary" disabled={busy} onClick={() => start(onNewProject)}>
          {t('welcome.newProject')}
        </button>
      </div>
      {error ? <div className="welcome-error">{'⚠️ ' + error}</div> : null}
    </div>
  );
}
