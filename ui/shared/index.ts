// Shared page UI, below the editors and the shell: data shown as text, the strong-text helper,
// the translations and their typed keys, and the windowing of long card lists.
export { displayText } from './displayText';
export { StrongText, splitStrong } from './StrongText';
export type { StrongTextProps, TextValues } from './StrongText';
export {
  currentLanguage,
  detectInitialLanguage,
  i18n,
  languageStorageKey,
  setLanguage,
  setupTranslations,
  translationsEn,
  translationsFr,
} from './i18n';
export type { Language, TranslationKey, TranslationTable } from './i18n';
export { FIRST_GUESS_PX, OVERSCAN_PX, WINDOW_MIN_CARDS, planWindow, useCardWindow } from './windowing';
export type { CardWindow, WindowPlan } from './windowing';
export { listenToRenders, useRenderCount } from './renderCount';
export type { RenderListener } from './renderCount';
