// A deliberately small analytics client. The page can run native file commands, so no
// third-party script is ever loaded into it: events leave as plain JSON POSTs to the
// configured collection endpoint.
import type { AnalyticsSettings } from './config';

export type EventParams = Record<string, string | number>;

export interface AnalyticsClient {
  readonly endpoint: URL;
  readonly settings: AnalyticsSettings;
}

export interface EventLogger {
  readonly client: AnalyticsClient;
}

/** Answers no when there is nowhere to send to, or no way to send. */
export async function isSupported(settings: AnalyticsSettings): Promise<boolean> {
  return settings.endpoint !== '' && typeof globalThis.fetch === 'function';
}

export function initializeClient(settings: AnalyticsSettings): AnalyticsClient {
  let endpoint: URL;
  try {
    endpoint = new URL(settings.endpoint);
  } catch {
    // The endpoint is a setting of the account: keep it out of the console.
    throw new Error('analytics endpoint is not a valid URL');
  }
  if (endpoint.protocol !== 'https:' && endpoint.protocol !== 'http:') {
    throw new Error('analytics endpoint must be an http or https URL');
  }
  if (endpoint.username !== '' || endpoint.password !== '') {
    throw new Error('analytics endpoint must not carry credentials');
  }
  return { endpoint, settings };
}

export function getEventLogger(client: AnalyticsClient): EventLogger {
  return { client };
}

/** Fire and forget: returns at once, and no failure to send ever reaches the caller. */
export function logEvent(logger: EventLogger, name: string, params: EventParams): void {
  const { endpoint, settings } = logger.client;
  const { config } = settings;
  const headers: Record<string, string> = { 'Content-Type': 'application/json' };
  if (config.apiKey !== '') headers['X-Api-Key'] = config.apiKey;
  const body = JSON.stringify({
    measurement_id: config.measurementId,
    app_id: config.appId,
    project_id: config.projectId,
    name,
    params,
  });
  try {
    // keepalive lets the last events of a closing window still go out.
    void globalThis
      .fetch(endpoint, { method: 'POST', headers, body, keepalive: true, credentials: 'omit' })
      .catch(() => undefined);
  } catch {
    // Same as a failed request: the event is lost, nobody is told.
  }
}
