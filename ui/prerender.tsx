// Build time only: the welcome screen as static markup in both languages, so the window's first
// frame needs no script but the few lines that pick one; main.tsx then hydrates it.
import { renderToString } from 'react-dom/server';
import { i18n, languageStorageKey, setupTranslations } from './shared';
import type { Language } from './shared';
import { WelcomeScreen } from './shell';

const ignore = () => undefined;

/** What App renders for the welcome view on its first render, before any store change. */
export function welcomeMarkup(language: Language): string {
  setupTranslations();
  void i18n.changeLanguage(language);
  const html = renderToString(<WelcomeScreen onOpenProject={ignore} onNewProject={ignore} error={null} />);
  // Outside a whole document React puts resource hints first; the image is in the markup
  // itself, so they would only be strays inside #root.
  return html.replace(/^(?:<link [^>]*>)+/, '');
}

// Inside a classic <script>, "</" could close the element and U+2028/9 are old line breaks.
const scriptString = (text: string) =>
  JSON.stringify(text).replaceAll('</', '<\\/').replaceAll('\u2028', '\\u2028').replaceAll('\u2029', '\\u2029');

/**
 * A classic inline script that fills #root before the first paint, choosing the language by
 * detectInitialLanguage's rules (stored choice first, then the web view's language tag). It must
 * stand right after the root element; it writes nothing to storage.
 */
export function languagePickScript(markup: Record<Language, string>): string {
  return (
    '(function(){var s=null;' +
    `try{s=localStorage.getItem(${scriptString(languageStorageKey)})}catch(e){}` +
    'var l=s==="fr"||s==="en"?s:String(navigator.language||"").slice(0,2)==="en"?"en":"fr";' +
    `document.getElementById("root").innerHTML=l==="en"?${scriptString(markup.en)}:${scriptString(markup.fr)}})()`
  );
}

/**
 * Stylesheet links moved ahead of the module script: the first paint waits for the styles, and
 * the asset handler answers in request order, so asking for the script first delays the paint.
 */
export function stylesFirst(html: string): string {
  const script = html.search(/<script type="module"/);
  if (script < 0) return html;
  const rest = html.slice(script);
  const sheets = rest.match(/\s*<link rel="stylesheet"[^>]*>/g) ?? [];
  const moved = sheets.map((sheet) => `${sheet.trim()}\n    `).join('');
  return html.slice(0, script) + moved + sheets.reduce((text, sheet) => text.replace(sheet, ''), rest);
}

/** The page document with the picking script after its empty root element. */
export function prerenderPage(html: string): string {
  const root = '<div id="root"></div>';
  if (!html.includes(root)) throw new Error('prerender: the page has no empty root element');
  const script = languagePickScript({ fr: welcomeMarkup('fr'), en: welcomeMarkup('en') });
  return stylesFirst(html).replace(root, `${root}\n    <script>${script}</script>`);
}
