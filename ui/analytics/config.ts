/** Account identifiers of the analytics service, fixed when the page is built. */
export interface AnalyticsConfig {
  apiKey: string;
  authDomain: string;
  projectId: string;
  storageBucket: string;
  messagingSenderId: string;
  appId: string;
  measurementId: string;
}

/** What the client needs to start: the collection endpoint and the account. */
export interface AnalyticsSettings {
  endpoint: string;
  config: AnalyticsConfig;
}

type EnvRecord = Readonly<Record<string, unknown>>;

function text(env: EnvRecord, name: string): string {
  const value = env[name];
  return typeof value === 'string' ? value.trim() : '';
}

/**
 * Reads the build-time settings. Vite inlines `import.meta.env` when the page is built, so
 * nothing here is read at run time; every missing value is empty, which turns analytics off.
 */
export function settingsFromEnv(env: EnvRecord): AnalyticsSettings {
  return {
    endpoint: text(env, 'VITE_ANALYTICS_ENDPOINT'),
    config: {
      apiKey: text(env, 'VITE_ANALYTICS_API_KEY'),
      authDomain: text(env, 'VITE_ANALYTICS_AUTH_DOMAIN'),
      projectId: text(env, 'VITE_ANALYTICS_PROJECT_ID'),
      storageBucket: text(env, 'VITE_ANALYTICS_STORAGE_BUCKET'),
      messagingSenderId: text(env, 'VITE_ANALYTICS_MESSAGING_SENDER_ID'),
      appId: text(env, 'VITE_ANALYTICS_APP_ID'),
      measurementId: text(env, 'VITE_ANALYTICS_MEASUREMENT_ID'),
    },
  };
}

export const analyticsSettings: AnalyticsSettings = settingsFromEnv(import.meta.env);
export const analyticsConfig: AnalyticsConfig = analyticsSettings.config;
