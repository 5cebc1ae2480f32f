import { Fragment } from 'react';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { displayText } from './displayText';
import { i18n, translationsFr } from './i18n';
import type { TranslationKey } from './i18n';

export type TextValues = Readonly<Record<string, unknown>>;

const strongMarker = /<strong>([\s\S]*?)<\/strong>/g;
const placeholder = /\{\{\s*([\w.]+)\s*\}\}/g;

function fill(text: string, values: TextValues): string {
  return text.replace(placeholder, (whole, name: string) =>
    Object.prototype.hasOwnProperty.call(values, name) ? displayText(values[name]) : whole,
  );
}

/**
 * Splits a table text at its own <strong> markers and fills the placeholders of each piece as
 * plain text, so a value holding markup is shown, never parsed. Only the template's markers
 * count: the values are inserted after the split.
 */
export function splitStrong(template: string, values: TextValues = {}): ReactNode[] {
  const parts: ReactNode[] = [];
  let last = 0;
  let index = 0;
  for (const match of template.matchAll(strongMarker)) {
    const start = match.index;
    if (start > last) parts.push(<Fragment key={index++}>{fill(template.slice(last, start), values)}</Fragment>);
    parts.push(<strong key={index++}>{fill(match[1] ?? '', values)}</strong>);
    last = start + match[0].length;
  }
  if (last < template.length) parts.push(<Fragment key={index++}>{fill(template.slice(last), values)}</Fragment>);
  return parts;
}

function rawText(key: TranslationKey, language: string): string {
  const current: unknown = i18n.getResource(language, 'translation', key);
  if (typeof current === 'string') return current;
  const [group, name] = key.split('.') as [keyof typeof translationsFr, string];
  const fallback: unknown = (translationsFr[group] as Record<string, string>)[name];
  return typeof fallback === 'string' ? fallback : key;
}

export interface StrongTextProps {
  /** A table key whose text may hold <strong>…</strong> (zonesConfig.deleteWarning). */
  k: TranslationKey;
  values?: TextValues;
}

/** The translated text of `k` in the current language, its marked part in <strong>. */
export function StrongText({ k, values }: StrongTextProps): ReactNode {
  const { i18n: instance } = useTranslation();
  return <>{splitStrong(rawText(k, instance.language), values)}</>;
}
