import { act, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { StrictMode } from 'react';
import { hydrateRoot } from 'react-dom/client';
import type { Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { languagePickScript, prerenderPage, stylesFirst, welcomeMarkup } from './prerender';
import { detectInitialLanguage, i18n, languageStorageKey, setupTranslations } from './shared';
import type { Language } from './shared';
import { App } from './shell';
import { languageDetectionCases } from './shared/languageCases';

const markup = { fr: welcomeMarkup('fr'), en: welcomeMarkup('en') };

/** The markup as the DOM gives it back, to compare with what a script put in. */
function serialised(html: string): string {
  const template = document.createElement('template');
  template.innerHTML = html;
  return template.innerHTML;
}

function mountRoot(): HTMLElement {
  const root = document.createElement('div');
  root.id = 'root';
  document.body.append(root);
  return root;
}

function setNavigatorLanguage(tag: string) {
  vi.spyOn(window.navigator, 'language', 'get').mockReturnValue(tag);
}

let root: HTMLElement;
let reactRoot: Root | null = null;

beforeEach(() => {
  localStorage.clear();
  root = mountRoot();
});

afterEach(() => {
  act(() => reactRoot?.unmount());
  reactRoot = null;
  root.remove();
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('the welcome markup', () => {
  it.each([
    ['fr', '📂 Ouvrir un projet', '✨ Nouveau projet', '🇬🇧 EN', 'Switch to English'],
    ['en', '📂 Open project', '✨ New project', '🇫🇷 FR', 'Passer en Français'],
  ] as const)('is the %s welcome screen', (language, open, create, toggle, tooltip) => {
    root.innerHTML = markup[language];
    expect(root.children).toHaveLength(1);
    expect(root.firstElementChild?.className).toBe('welcome-screen');
    expect(root.querySelector('.welcome-actions .btn-primary')?.textContent).toBe(open);
    expect(root.querySelector('.welcome-actions .btn-secondary')?.textContent).toBe(create);
    expect(root.querySelector('.welcome-language button')?.textContent).toBe(toggle);
    expect(root.querySelector('.welcome-language button')?.getAttribute('title')).toBe(tooltip);
    expect(root.querySelector('img.welcome-logo')?.getAttribute('src')).toBe('/iconModelJPG.jpg');
    expect(root.querySelector('.welcome-error')).toBeNull();
  });

  it('goes into the page right after the empty root, as a classic script', () => {
    const page = prerenderPage('<body>\n    <div id="root"></div>\n  </body>');
    const parsed = new DOMParser().parseFromString(page, 'text/html');
    const script = parsed.querySelector('#root + script');
    expect(parsed.getElementById('root')?.childNodes).toHaveLength(0);
    expect(script?.getAttribute('type')).toBeNull();
    expect(script?.textContent).toBe(languagePickScript(markup));
    expect(() => prerenderPage('<div id="app"></div>')).toThrow(/root/);
  });
});

describe('stylesheets ahead of the module script', () => {
  const script = '<script type="module" crossorigin src="./assets/index-a.js"></script>';
  const sheet = (name: string) => `<link rel="stylesheet" crossorigin href="./assets/${name}.css">`;
  const head = (...tags: string[]) => `<head>\n    <title>t</title>\n    ${tags.join('\n    ')}\n  </head>`;

  it.each([
    ['one sheet after the script', head(script, sheet('a')), head(sheet('a'), script)],
    ['two sheets, in their order', head(script, sheet('a'), sheet('b')), head(sheet('a'), sheet('b'), script)],
    ['already first', head(sheet('a'), script), head(sheet('a'), script)],
    ['no sheet', head(script), head(script)],
    ['no module script', head(sheet('a')), head(sheet('a'))],
  ])('%s', (_, html, expected) => {
    expect(stylesFirst(html)).toBe(expected);
  });
});

describe('the language picking script', () => {
  const run = () => new Function(languagePickScript(markup))() as void;

  // The same cases as the page's own detection: the script must agree with it everywhere.
  it.each(languageDetectionCases)('stored %j with the tag %j gives %s', (stored, tag, expected: Language) => {
    if (stored !== null) localStorage.setItem(languageStorageKey, stored);
    setNavigatorLanguage(tag);
    run();
    expect(root.innerHTML).toBe(serialised(markup[expected]));
    expect(detectInitialLanguage()).toBe(expected);
    expect(localStorage.getItem(languageStorageKey)).toBe(stored);
  });

  it('falls back to the language tag when storage throws', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('storage disabled');
    });
    setNavigatorLanguage('en-US');
    run();
    expect(root.innerHTML).toBe(serialised(markup.en));
  });
});

describe('hydration of the built welcome screen', () => {
  it.each(['fr', 'en'] as const)('takes over the %s markup without changing a node', async (language) => {
    setupTranslations();
    await i18n.changeLanguage(language);
    root.innerHTML = markup[language];
    const before = root.innerHTML;
    const nodes = [...root.querySelectorAll('*')];
    const recoverable = vi.fn();
    const consoleError = vi.spyOn(console, 'error');

    act(() => {
      reactRoot = hydrateRoot(
        root,
        <StrictMode>
          <App />
        </StrictMode>,
        { onRecoverableError: recoverable },
      );
    });

    expect(recoverable).not.toHaveBeenCalled();
    expect(consoleError).not.toHaveBeenCalled();
    expect(root.innerHTML).toBe(before);
    expect([...root.querySelectorAll('*')]).toEqual(nodes);
    nodes.forEach((node, i) => expect(root.querySelectorAll('*')[i]).toBe(node));

    // The handlers are attached: the toggle now switches the language.
    const other = language === 'fr' ? 'en' : 'fr';
    await userEvent.click(screen.getByRole('button', { name: language === 'fr' ? '🇬🇧 EN' : '🇫🇷 FR' }));
    expect(localStorage.getItem(languageStorageKey)).toBe(other);
    expect(root.querySelector('.welcome-actions .btn-primary')?.textContent).toBe(
      other === 'en' ? '📂 Open project' : '📂 Ouvrir un projet',
    );
  });
});
