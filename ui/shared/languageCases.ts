// What the page's language detection must give: the stored choice, else the language tag.
// Shared by the detection's tests and those of the script that picks the prerendered screen.
import type { Language } from './i18n';

export const languageDetectionCases: readonly (readonly [stored: string | null, tag: string, expected: Language])[] = [
  [null, 'en-US', 'en'],
  [null, 'en', 'en'],
  [null, 'fr-CA', 'fr'],
  [null, 'de-DE', 'fr'],
  [null, '', 'fr'],
  [null, 'EN-us', 'fr'],
  ['en', 'fr-FR', 'en'],
  ['fr', 'en-US', 'fr'],
  ['EN', 'fr-FR', 'fr'],
  ['EN', 'en-GB', 'en'],
  ['es', 'fr-FR', 'fr'],
  ['es', 'en-GB', 'en'],
  ['', 'en-US', 'en'],
  [' en', 'fr-FR', 'fr'],
];
