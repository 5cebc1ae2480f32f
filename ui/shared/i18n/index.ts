import i18next from 'i18next';
import { initReactI18next } from 'react-i18next';
import { translationsEn } from './en';
import { translationsFr } from './fr';

export { translationsEn } from './en';
export { translationsFr } from './fr';
export type { TranslationTable } from './fr';

export type Language = 'fr' | 'en';

type Table = typeof translationsFr;
/** Every dotted key of the tables ("hvac.addHvac"); a misspelt key does not compile. */
export type TranslationKey = {
  [G in keyof Table]: `${G & string}.${keyof Table[G] & string}`;
}[keyof Table];

declare module 'i18next' {
  interface CustomTypeOptions {
    defaultNS: 'translation';
    resources: { translation: Table };
  }
}

export const languageStorageKey = 'orlune-language';

/** The page's one translation instance; components reach it through react-i18next. */
export const i18n = i18next.createInstance();

// Storage can be missing or throw (disabled, private mode, quota): the page still starts.
function readStoredLanguage(): string | null {
  try {
    return globalThis.localStorage?.getItem(languageStorageKey) ?? null;
  } catch {
    return null;
  }
}

function writeStoredLanguage(code: Language): void {
  try {
    globalThis.localStorage?.setItem(languageStorageKey, code);
  } catch {
    // The switch still applies for this launch.
  }
}

export function detectInitialLanguage(): Language {
  const stored = readStoredLanguage();
  if (stored === 'fr' || stored === 'en') return stored;
  const tag = globalThis.navigator?.language ?? '';
  return tag.slice(0, 2) === 'en' ? 'en' : 'fr';
}

/**
 * Synchronous and inline: the first render is already in the right language, and nothing is
 * written to storage at start (no detector plugin).
 */
export function setupTranslations(): typeof i18n {
  if (i18n.isInitialized) return i18n;
  void i18n.use(initReactI18next).init({
    initAsync: false,
    resources: {
      fr: { translation: translationsFr },
      en: { translation: translationsEn },
    },
    lng: detectInitialLanguage(),
    fallbackLng: 'fr',
    interpolation: {
      // React escapes text; values holding "{{…}}" or "$t(…)" stay literal.
      escapeValue: false,
      skipOnVariables: true,
    },
    react: { useSuspense: false },
    showSupportNotice: false,
  });
  return i18n;
}

export function currentLanguage(): Language {
  return i18n.language === 'en' ? 'en' : 'fr';
}

export function setLanguage(code: Language): void {
  void i18n.changeLanguage(code);
  writeStoredLanguage(code);
}
