// Build-time settings of the editors (Vite: VITE_* variables at build time).

const DEFAULT_SF_SYMBOLS_URL = 'https://developer.apple.com/sf-symbols/';

function secureUrl(value: unknown, fallback: string): string {
  if (typeof value !== 'string' || value === '') return fallback;
  try {
    return new URL(value).protocol === 'https:' ? value : fallback;
  } catch {
    return fallback;
  }
}

/** The public reference page of the SF Symbols icon set, opened in the system browser. */
export const SF_SYMBOLS_URL: string = secureUrl(import.meta.env['VITE_SF_SYMBOLS_URL'], DEFAULT_SF_SYMBOLS_URL);
