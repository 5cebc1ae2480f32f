import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type { ValidationIssue } from '../model';
import { ErrorPanel, ISSUE_WINDOW_MIN_ROWS } from './ErrorPanel';
import { i18n, languageStorageKey, setupTranslations } from '../shared';
import { LanguageToggle } from './LanguageToggle';
import { MainHeader } from './MainHeader';
import { WelcomeScreen } from './WelcomeScreen';

beforeAll(async () => {
  setupTranslations();
  await i18n.changeLanguage('fr');
});

afterEach(async () => {
  await i18n.changeLanguage('fr');
  localStorage.clear();
});

function deferred() {
  let resolve!: () => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<void>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe('LanguageToggle', () => {
  it('offers the other language, switches, stores the choice', async () => {
    render(<LanguageToggle />);
    const user = userEvent.setup();
    const toggle = screen.getByRole('button');
    expect(toggle).toHaveTextContent('🇬🇧 EN');
    expect(toggle).toHaveAttribute('title', 'Switch to English');
    await user.click(toggle);
    expect(i18n.language).toBe('en');
    expect(localStorage.getItem(languageStorageKey)).toBe('en');
    expect(toggle).toHaveTextContent('🇫🇷 FR');
    expect(toggle).toHaveAttribute('title', 'Passer en Français');
    await user.click(toggle);
    expect(i18n.language).toBe('fr');
    expect(localStorage.getItem(languageStorageKey)).toBe('fr');
  });
});

describe('WelcomeScreen', () => {
  it('shows the logo, texts and the error box only with an error', () => {
    const { container, rerender } = render(
      <WelcomeScreen onOpenProject={vi.fn()} onNewProject={vi.fn()} error={null} />,
    );
    expect(screen.getByRole('img', { name: 'Orlune Logo' })).toHaveAttribute('src', '/iconModelJPG.jpg');
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('Orlune Configurator');
    // What the buttons start is checked below, one dialog at a time.
    expect(screen.getByRole('button', { name: '📂 Ouvrir un projet' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '✨ Nouveau projet' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '🇬🇧 EN' })).toHaveAttribute('title', 'Switch to English');
    expect(container.querySelector('.welcome-error')).toBeNull();
    rerender(
      <WelcomeScreen
        onOpenProject={vi.fn()}
        onNewProject={vi.fn()}
        error="Ce dossier ne contient pas de fichier zones.config.json"
      />,
    );
    expect(container.querySelector('.welcome-error')).toHaveTextContent(
      '⚠️ Ce dossier ne contient pas de fichier zones.config.json',
    );
  });

  it.each([
    ['resolves', (d: ReturnType<typeof deferred>) => d.resolve()],
    ['rejects', (d: ReturnType<typeof deferred>) => d.reject('x')],
  ])('opens one dialog at a time, until the first %s', async (_label, settle) => {
    const pending = deferred();
    const onOpenProject = vi.fn(() => pending.promise);
    const onNewProject = vi.fn(() => Promise.resolve());
    render(<WelcomeScreen onOpenProject={onOpenProject} onNewProject={onNewProject} error={null} />);
    const open = screen.getByRole('button', { name: '📂 Ouvrir un projet' });
    const create = screen.getByRole('button', { name: '✨ Nouveau projet' });
    const user = userEvent.setup();
    await user.dblClick(open);
    await user.click(create);
    expect(onOpenProject).toHaveBeenCalledTimes(1);
    expect(onNewProject).not.toHaveBeenCalled();
    expect(open).toBeDisabled();
    expect(create).toBeDisabled();
    await act(async () => {
      settle(pending);
      await pending.promise.catch(() => undefined);
    });
    expect(open).toBeEnabled();
    await user.click(create);
    expect(onNewProject).toHaveBeenCalledTimes(1);
  });
});

describe('MainHeader', () => {
  it.each([
    [false, true, 'btn btn-secondary'],
    [true, false, 'btn btn-primary'],
  ])('unsaved %s: home shown %s, save %s', async (unsaved, homeShown, saveClasses) => {
    const onGoHome = vi.fn();
    const onSave = vi.fn();
    const { container } = render(
      <MainHeader
        panelTitle="Configuration des zones"
        projectPath="/home/u/projet"
        hasUnsavedChanges={unsaved}
        onGoHome={onGoHome}
        onSave={onSave}
      />,
    );
    expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent('Configuration des zones');
    expect(screen.getByText('/home/u/projet')).toBeInTheDocument();
    // The language switch comes first among the header's actions.
    expect(screen.getAllByRole('button')[0]).toHaveTextContent('🇬🇧 EN');
    const home = screen.queryByRole('button', { name: '🏠 Accueil' });
    expect(home !== null).toBe(homeShown);
    expect(container.querySelector('.unsaved-indicator')?.textContent ?? null).toBe(
      unsaved ? '● Modifications non sauvegardées' : null,
    );
    const save = screen.getByRole('button', { name: '💾 Sauvegarder' });
    expect(save.className).toBe(saveClasses);
    const user = userEvent.setup();
    await user.click(save);
    expect(onSave).toHaveBeenCalledTimes(1);
    if (home) {
      expect(home).toHaveAttribute('title', '🏠 Accueil');
      await user.click(home);
      expect(onGoHome).toHaveBeenCalledTimes(1);
    }
  });
});

describe('MainHeader tooltips', () => {
  it.each([
    ['💡 Lumières - Salon principal du rez-de-chaussée', '/home/u/projets/maison-principale/configuration'],
    ['<b>Zone</b>', null],
  ])('hold the whole title %j and path %j, which the stylesheet may cut', (title, path) => {
    render(
      <MainHeader
        panelTitle={title}
        projectPath={path}
        hasUnsavedChanges={false}
        onGoHome={vi.fn()}
        onSave={vi.fn()}
      />,
    );
    const heading = screen.getByRole('heading', { level: 2 });
    expect(heading).toHaveAttribute('title', title);
    expect(heading).toHaveTextContent(title);
    const pathLine = heading.nextElementSibling!;
    expect(pathLine).toHaveClass('project-path');
    expect(pathLine.getAttribute('title')).toBe(path);
    expect(pathLine.textContent).toBe(path ?? '');
  });
});

describe('ErrorPanel', () => {
  const issues: ValidationIssue[] = [
    {
      id: 'a-light-0-name',
      path: 'A > Lights > Light #1',
      field: 'name',
      message: 'Nom manquant',
      severity: 'error',
      zoneFilename: 'a',
    },
    {
      id: 'a-light-0-name',
      path: 'A > Lights > Light #1 bis',
      field: 'name',
      message: 'Doublon',
      severity: 'warning',
      zoneFilename: 'a',
    },
    {
      id: 'b-ws_url-invalid',
      path: '<img src=x onerror=alert(1)>',
      field: 'ws_url',
      message: 'URL <b>invalide</b>',
      severity: 'warning',
      zoneFilename: 'b',
    },
  ];

  it('lists every issue in order with its severity, counting all', async () => {
    const errorSpy = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const onClose = vi.fn();
    const { container } = render(<ErrorPanel errors={issues} onClose={onClose} />);
    expect(screen.getByRole('heading', { level: 3 })).toHaveTextContent('⚠️ Erreurs de validation (3)');
    const rows = [...container.querySelectorAll('.error-item')];
    expect(rows.map((r) => r.className)).toEqual(['error-item error', 'error-item warning', 'error-item warning']);
    expect(rows.map((r) => r.querySelector('.error-path')?.textContent)).toEqual(issues.map((i) => i.path));
    expect(rows.map((r) => r.querySelector('.error-message')?.textContent)).toEqual(issues.map((i) => i.message));
    expect(container.querySelector('img, b')).toBeNull();
    expect(errorSpy).not.toHaveBeenCalled();
    errorSpy.mockRestore();
    const close = screen.getByRole('button', { name: '✕' });
    expect(close).toHaveAttribute('title', 'Fermer');
    await userEvent.setup().click(close);
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe('ErrorPanel with many issues', () => {
  const many = (count: number): ValidationIssue[] =>
    Array.from({ length: count }, (_, i) => ({
      id: `z-light-${i}-name`,
      path: `Z > Lights > L${i}`,
      field: 'name',
      message: `M${i}`,
      severity: i % 2 === 0 ? 'error' : 'warning',
      zoneFilename: 'z',
    }));
  const paths = (container: HTMLElement) =>
    [...container.querySelectorAll('.error-item .error-path')].map((p) => p.textContent);

  it.each([
    [ISSUE_WINDOW_MIN_ROWS, true],
    [ISSUE_WINDOW_MIN_ROWS + 1, false],
    [4500, false],
  ])('%i issues: every row drawn = %s', (count, all) => {
    const errors = many(count);
    const { container } = render(<ErrorPanel errors={errors} onClose={() => undefined} />);
    expect(screen.getByRole('heading', { level: 3 })).toHaveTextContent(`(${count})`);
    const drawn = paths(container);
    expect(drawn.length === count).toBe(all);
    // The drawn rows are the list's first ones, in order; gaps stand in for the rest.
    expect(drawn).toEqual(errors.slice(0, drawn.length).map((e) => e.path));
    if (all) return;
    expect(drawn.length).toBeLessThan(200);
    const gaps = [...container.querySelectorAll<HTMLElement>('.card-window-gap')];
    expect(gaps).toHaveLength(1);
    expect(parseFloat(gaps[0]!.style.height)).toBeGreaterThan(0);
  });

  it('draws the new rows when the list changes under it', () => {
    const { container, rerender } = render(<ErrorPanel errors={many(2000)} onClose={() => undefined} />);
    const edited = many(2000).map((e, i) => (i === 0 ? { ...e, message: 'changed' } : e));
    rerender(<ErrorPanel errors={edited} onClose={() => undefined} />);
    expect(container.querySelector('.error-item .error-message')).toHaveTextContent('changed');
    rerender(<ErrorPanel errors={many(3)} onClose={() => undefined} />);
    expect(paths(container)).toEqual(['Z > Lights > L0', 'Z > Lights > L1', 'Z > Lights > L2']);
    expect(container.querySelector('.card-window-gap')).toBeNull();
  });
});
