// Shared fixtures of the analytics tests (node environment: no window, no storage).
import { vi } from 'vitest';
import type { AnalyticsSettings } from './config';

export const WINDOWS_WEBVIEW_UA =
  'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) ' +
  'Chrome/131.0.0.0 Safari/537.36 Edg/131.0.0.0';

/** In-memory stand-in for the web view's local storage. */
export class MemoryStorage implements Storage {
  readonly #items = new Map<string, string>();

  get length(): number {
    return this.#items.size;
  }

  clear(): void {
    this.#items.clear();
  }

  getItem(key: string): string | null {
    return this.#items.get(key) ?? null;
  }

  key(index: number): string | null {
    return [...this.#items.keys()][index] ?? null;
  }

  removeItem(key: string): void {
    this.#items.delete(key);
  }

  setItem(key: string, value: string): void {
    this.#items.set(key, String(value));
  }
}

export function testSettings(endpoint: string): AnalyticsSettings {
  return {
    endpoint,
    config: {
      apiKey: 'key-not-for-the-console',
      authDomain: 'orlune-test.example',
      projectId: 'orlune-test',
      storageBucket: 'orlune-test.bucket',
      messagingSenderId: '1234567890',
      appId: '1:1234567890:web:abcdef',
      measurementId: 'M-TEST01',
    },
  };
}

export function stubBrowser(userAgent = WINDOWS_WEBVIEW_UA, language = 'fr-FR'): MemoryStorage {
  const storage = new MemoryStorage();
  vi.stubGlobal('navigator', { userAgent, language });
  vi.stubGlobal('localStorage', storage);
  return storage;
}

/** A fresh copy of the module: its started client lives for the module's life, like a page's. */
export async function freshAnalytics(): Promise<typeof import('./index')> {
  vi.resetModules();
  return import('./index');
}

export const ISO_UTC_MILLIS = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/;
