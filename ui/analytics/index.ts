import { getEventLogger, initializeClient, isSupported, logEvent } from './client';
import type { EventLogger, EventParams } from './client';
import { analyticsSettings } from './config';
import type { AnalyticsSettings } from './config';

export type { AnalyticsConfig, AnalyticsSettings } from './config';
export { analyticsConfig } from './config';
export type { EventParams } from './client';

export type DeviceType = 'light' | 'light_rgb' | 'blind' | 'audio' | 'video' | 'hvac' | 'light_preset';

export type Platform = 'macOS' | 'Windows' | 'Linux' | 'Unknown';

export const firstLaunchStorageKey = 'orlune_first_launch_tracked';

/** Sent with every event; deliberately not the application's own version number. */
const APP_VERSION = '1.0.0';
const TAG = '[Analytics]';

let analyticsInstance: EventLogger | null = null;
let analyticsReady = false;

/**
 * Starts the client. Never awaited by the page: events reported before the support check
 * has answered are dropped. Tests pass their own settings; the page uses the build-time ones.
 */
export async function initAnalytics(settings: AnalyticsSettings = analyticsSettings): Promise<void> {
  if (analyticsReady) return;
  try {
    if (await isSupported(settings)) {
      const client = initializeClient(settings);
      analyticsInstance = getEventLogger(client);
      analyticsReady = true;
      console.log(`${TAG} ✅ Analytics initialisé`);
    } else {
      console.log(`${TAG} ⚠️ Analytics non supporté sur cette plateforme`);
    }
  } catch (error) {
    analyticsInstance = null;
    console.warn(`${TAG} ⚠️ Erreur d'initialisation (non bloquant):`, error);
  }
}

export function trackEvent(eventName: string, eventParams?: EventParams): void {
  const logger = analyticsInstance;
  if (logger === null) return;
  try {
    const params: EventParams = {
      ...eventParams,
      app_version: APP_VERSION,
      timestamp: new Date().toISOString(),
    };
    logEvent(logger, eventName, params);
    console.log(`${TAG} 📊 Event: ${eventName}`, eventParams ?? '');
  } catch (error) {
    console.warn(`${TAG} ⚠️ Erreur event ${eventName}:`, error);
  }
}

export function detectPlatform(): Platform {
  const userAgent = (globalThis.navigator?.userAgent ?? '').toLowerCase();
  if (userAgent.includes('mac')) return 'macOS';
  if (userAgent.includes('win')) return 'Windows';
  if (userAgent.includes('linux')) return 'Linux';
  return 'Unknown';
}

/** The web view's language tag, not the interface language picked with the toggle. */
function browserLanguage(): string {
  return globalThis.navigator?.language || 'unknown';
}

export function trackAppLaunch(): void {
  trackEvent('app_launch', { platform: detectPlatform(), language: browserLanguage() });
}

export function trackStartup(): void {
  try {
    // Storage may be missing or throw (private mode, quota): the catch below keeps it quiet.
    const storage = globalThis.localStorage;
    if (!storage.getItem(firstLaunchStorageKey)) {
      trackEvent('first_launch', { platform: detectPlatform(), language: browserLanguage() });
      // Set even when the event was dropped: a missed first launch is never reported later.
      storage.setItem(firstLaunchStorageKey, 'true');
    }
    trackAppLaunch();
  } catch (error) {
    console.warn(`${TAG} ⚠️ Erreur first launch:`, error);
  }
}

export function trackProjectCreated(): void {
  trackEvent('project_created');
}

export function trackProjectOpened(): void {
  trackEvent('project_opened');
}

export function trackProjectSaved(zoneCount: number): void {
  trackEvent('project_saved', { zone_count: zoneCount });
}

export function trackZoneCreated(zoneName: string): void {
  trackEvent('zone_created', { zone_name: zoneName });
}

export function trackZoneDeleted(zoneName: string): void {
  trackEvent('zone_deleted', { zone_name: zoneName });
}

export function trackDeviceAdded(deviceType: DeviceType): void {
  trackEvent('device_added', { device_type: deviceType });
}
