import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { setLanguage } from '../shared';

// Each label is written in the language it offers, so these are not table texts.
const offers = {
  fr: { label: '🇬🇧 EN', title: 'Switch to English', target: 'en' },
  en: { label: '🇫🇷 FR', title: 'Passer en Français', target: 'fr' },
} as const;

export function LanguageToggle(): ReactNode {
  const { i18n } = useTranslation();
  const offer = i18n.language === 'fr' ? offers.fr : offers.en;
  return (
    <button
      type="button"
      className="btn btn-small btn-language"
      title={offer.title}
      onClick={() => setLanguage(offer.target)}
    >
      {offer.label}
    </button>
  );
}
