import { afterEach, beforeAll, describe, expect, expectTypeOf, it, vi } from 'vitest';
import {
  detectInitialLanguage,
  i18n,
  languageStorageKey,
  setLanguage,
  setupTranslations,
  translationsEn,
  translationsFr,
} from './i18n';
import type { TranslationKey } from './i18n';
import { languageDetectionCases } from './languageCases';

function stubLanguageTag(tag: string) {
  vi.spyOn(window.navigator, 'language', 'get').mockReturnValue(tag);
}

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

describe('detectInitialLanguage', () => {
  it.each(languageDetectionCases)('stored %j with tag %j gives %s', (stored, tag, expected) => {
    if (stored !== null) localStorage.setItem(languageStorageKey, stored);
    stubLanguageTag(tag);
    expect(detectInitialLanguage()).toBe(expected);
  });

  it.each([
    ['reading throws', () => vi.spyOn(Storage.prototype, 'getItem')],
    ['storage itself cannot be reached', () => vi.spyOn(window, 'localStorage', 'get')],
  ])('falls back to the language tag when %s', (_label, spy) => {
    spy().mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    stubLanguageTag('en-GB');
    expect(detectInitialLanguage()).toBe('en');
  });
});

describe('translation set-up and switch', () => {
  beforeAll(() => {
    localStorage.clear();
  });

  it('initialises synchronously without writing storage', () => {
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    stubLanguageTag('fr-FR');
    setupTranslations();
    expect(i18n.isInitialized).toBe(true);
    expect(i18n.language).toBe('fr');
    expect(i18n.t('welcome.openProject')).toBe('📂 Ouvrir un projet');
    expect(setItem).not.toHaveBeenCalled();
  });

  it('switches at once and stores the code', () => {
    setLanguage('en');
    expect(i18n.language).toBe('en');
    expect(i18n.t('header.save')).toBe('💾 Save');
    expect(localStorage.getItem(languageStorageKey)).toBe('en');
    setLanguage('fr');
    expect(i18n.t('header.save')).toBe('💾 Sauvegarder');
    expect(localStorage.getItem(languageStorageKey)).toBe('fr');
  });

  it.each([
    ['refuses the write', () => vi.spyOn(Storage.prototype, 'setItem')],
    ['cannot be reached', () => vi.spyOn(window, 'localStorage', 'get')],
  ])('still switches when storage %s', (_label, spy) => {
    spy().mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    expect(() => setLanguage('en')).not.toThrow();
    expect(i18n.language).toBe('en');
    setLanguage('fr');
  });

  it.each(['fr', 'en'] as const)('fills placeholders without plural forms (%s)', async (lng) => {
    await i18n.changeLanguage(lng);
    const table = lng === 'fr' ? translationsFr : translationsEn;
    for (const count of [0, 1, 5]) {
      expect(i18n.t('zonesConfig.zonesCount', { count })).toBe(
        table.zonesConfig.zonesCount.replace('{{count}}', String(count)),
      );
    }
    expect(i18n.t('zonesConfig.zoneTitle', { id: 12 })).toBe('Zone #12');
    await i18n.changeLanguage('fr');
  });

  it.each([
    ['markup stays as characters (React escapes it)', '<img src=x onerror=alert(1)>'],
    ['a placeholder inside a value stays literal', '{{count}}'],
    ['a nesting call inside a value stays literal', '$t(welcome.title)'],
  ])('%s', (_label, filename) => {
    expect(i18n.t('zonesConfig.deleteWarning', { filename })).toBe(
      `Le fichier <strong>${filename}.json</strong> sera supprimé définitivement.`,
    );
  });
});

describe('tables', () => {
  const groups = [
    'welcome',
    'sidebar',
    'header',
    'zonesConfig',
    'form',
    'zone',
    'lights',
    'presets',
    'blinds',
    'audio',
    'video',
    'hvac',
    'global',
    'common',
    'errors',
    'closeQuestion',
  ];

  it('have the same groups and keys in the same order', () => {
    expect(Object.keys(translationsFr)).toEqual(groups);
    expect(Object.keys(translationsEn)).toEqual(groups);
    for (const group of groups) {
      const fr = translationsFr[group as keyof typeof translationsFr];
      const en = translationsEn[group as keyof typeof translationsEn];
      expect(Object.keys(en), group).toEqual(Object.keys(fr));
    }
    const keyCount = groups.reduce(
      (n, g) => n + Object.keys(translationsFr[g as keyof typeof translationsFr]).length,
      0,
    );
    expect(keyCount).toBe(114);
  });

  it('use the same placeholders in both languages', () => {
    const placeholders = (text: string) => [...text.matchAll(/\{\{(\w+)\}\}/g)].map((m) => m[1]).sort();
    for (const [group, entries] of Object.entries(translationsFr)) {
      for (const [key, fr] of Object.entries(entries as Record<string, string>)) {
        const en = (translationsEn as Record<string, Record<string, string>>)[group]?.[key] ?? '';
        expect(placeholders(en), `${group}.${key}`).toEqual(placeholders(fr));
      }
    }
  });

  // Characters that are easy to lose when copying texts around.
  it.each([
    ['zonesConfig.title', 'fr', '\u2699\uFE0F zones.config.json'],
    ['zonesConfig.deleteConfirm', 'en', '\u26A0\uFE0F Delete this zone?'],
    ['zonesConfig.deleteButton', 'fr', '\u{1F5D1}\uFE0F Supprimer définitivement'],
    ['hvac.addHvac', 'fr', '\u2744\uFE0F Ajouter un HVAC'],
    ['blinds.title', 'en', '\u{1FA9F} Blinds'],
    ['header.unsavedChanges', 'fr', '\u25CF Modifications non sauvegardées'],
    ['zonesConfig.cancel', 'en', '\u2715 Cancel'],
    ['presets.emptyHint', 'en', 'Presets allow you to create scenes like "Morning", "Evening", "Night"...'],
    ['common.selectElement', 'fr', "Sélectionnez un élément dans l'arborescence"],
    ['zonesConfig.emptyProject', 'fr', 'Projet vierge. Ajoutez votre première zone !'],
  ] as const)('%s (%s) is exact', (key: TranslationKey, lng, expected) => {
    const [group, name] = key.split('.') as [string, string];
    const table = (lng === 'fr' ? translationsFr : translationsEn) as Record<string, Record<string, string>>;
    expect(table[group]?.[name]).toBe(expected);
  });

  // Checked by the type checker (npx tsc), which covers the tests.
  it('type every lookup from the French table', () => {
    expectTypeOf<'hvac.addHvac'>().toExtend<TranslationKey>();
    expectTypeOf<'errors.close'>().toExtend<TranslationKey>();
    expectTypeOf<'hvac.addHvak'>().not.toExtend<TranslationKey>();
    expectTypeOf<'hvak.addHvac'>().not.toExtend<TranslationKey>();
  });
});
