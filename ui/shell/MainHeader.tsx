import { memo } from 'react';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useRenderCount } from '../shared';
import { LanguageToggle } from './LanguageToggle';

export interface MainHeaderProps {
  panelTitle: string;
  projectPath: string | null;
  hasUnsavedChanges: boolean;
  onGoHome: () => unknown;
  onSave: () => unknown;
}

// Memoised: an edit re-renders the header only when the title or the unsaved flag changes.
export const MainHeader = memo(function MainHeader({
  panelTitle,
  projectPath,
  hasUnsavedChanges,
  onGoHome,
  onSave,
}: MainHeaderProps): ReactNode {
  useRenderCount('header');
  const { t } = useTranslation();
  return (
    <header className="main-header">
      {/* Both lines are cut to one line each when the header is narrow: the tooltips keep them whole. */}
      <div className="main-header-text">
        <h2 title={panelTitle}>{panelTitle}</h2>
        <div className="text-muted project-path" title={projectPath ?? undefined}>
          {projectPath}
        </div>
      </div>
      <div className="header-actions">
        <LanguageToggle />
        {hasUnsavedChanges ? (
          <span className="unsaved-indicator">{t('header.unsavedChanges')}</span>
        ) : (
          <button type="button" className="btn btn-secondary" title={t('header.home')} onClick={() => void onGoHome()}>
            {t('header.home')}
          </button>
        )}
        <button
          type="button"
          className={hasUnsavedChanges ? 'btn btn-primary' : 'btn btn-secondary'}
          onClick={() => void onSave()}
        >
          {t('header.save')}
        </button>
      </div>
    </header>
  );
});
