import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { MockInstance } from 'vitest';
import { settingsFromEnv } from './config';
import { freshAnalytics, ISO_UTC_MILLIS, stubBrowser, testSettings, WINDOWS_WEBVIEW_UA } from './test-support';
import type { MemoryStorage } from './test-support';

type Analytics = Awaited<ReturnType<typeof freshAnalytics>>;

interface SentEvent {
  name: string;
  params: Record<string, unknown>;
}

const ENDPOINT = 'https://collect.orlune-test.example/v1/events';
const MARKER = 'orlune_first_launch_tracked';

let fetchMock: ReturnType<typeof vi.fn>;
let log: MockInstance<typeof console.log>;
let warn: MockInstance<typeof console.warn>;
let storage: MemoryStorage;

function sent(): SentEvent[] {
  return fetchMock.mock.calls.map(([, init]) => {
    const body = JSON.parse(String((init as RequestInit).body)) as SentEvent;
    return { name: body.name, params: body.params };
  });
}

function sentNames(): string[] {
  return sent().map((event) => event.name);
}

function consoleText(): string {
  return JSON.stringify([...log.mock.calls, ...warn.mock.calls], (_key, value: unknown) =>
    value instanceof Error ? value.message : value,
  );
}

async function readyAnalytics(): Promise<Analytics> {
  const analytics = await freshAnalytics();
  await analytics.initAnalytics(testSettings(ENDPOINT));
  log.mockClear();
  return analytics;
}

beforeEach(() => {
  storage = stubBrowser();
  fetchMock = vi.fn(async () => new Response(null, { status: 204 }));
  vi.stubGlobal('fetch', fetchMock);
  log = vi.spyOn(console, 'log').mockImplementation(() => undefined);
  warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('initAnalytics', () => {
  it('announces a started client once and keeps the account settings out of the console', async () => {
    const analytics = await freshAnalytics();
    await analytics.initAnalytics(testSettings(ENDPOINT));
    await analytics.initAnalytics(testSettings(ENDPOINT));
    expect(log.mock.calls).toEqual([['[Analytics] ✅ Analytics initialisé']]);
    expect(warn).not.toHaveBeenCalled();

    analytics.trackStartup();
    analytics.trackZoneCreated('Salon');
    const text = consoleText();
    for (const secret of [ENDPOINT, ...Object.values(testSettings(ENDPOINT).config)]) {
      expect(text).not.toContain(secret);
    }
  });

  it.each([
    ['no endpoint configured', '', true],
    ['no fetch in the web view', ENDPOINT, false],
  ])('says unsupported with %s, then stays silent', async (_label, endpoint, hasFetch) => {
    if (!hasFetch) vi.stubGlobal('fetch', undefined);
    const analytics = await freshAnalytics();
    await analytics.initAnalytics(testSettings(endpoint));
    expect(log.mock.calls).toEqual([['[Analytics] ⚠️ Analytics non supporté sur cette plateforme']]);

    analytics.trackStartup();
    analytics.trackProjectCreated();
    analytics.trackProjectOpened();
    analytics.trackProjectSaved(2);
    analytics.trackZoneCreated('Salon');
    analytics.trackZoneDeleted('Salon');
    analytics.trackDeviceAdded('light');
    analytics.trackEvent('custom', { a: 1 });
    expect(log).toHaveBeenCalledTimes(1);
    expect(warn).not.toHaveBeenCalled();
    expect(fetchMock).not.toHaveBeenCalled();
    // The marker is kept whether or not anything could be sent.
    expect(storage.getItem(MARKER)).toBe('true');
  });

  it.each([
    ['not a URL', 'collect.example/events'],
    ['not http', 'ftp://collect.example/events'],
    ['credentials in the URL', 'https://user:secret@collect.example/events'],
  ])('reports a failed start (%s) as a warning and sends nothing', async (_label, endpoint) => {
    const analytics = await freshAnalytics();
    await expect(analytics.initAnalytics(testSettings(endpoint))).resolves.toBeUndefined();
    expect(log).not.toHaveBeenCalled();
    expect(warn.mock.calls).toEqual([["[Analytics] ⚠️ Erreur d'initialisation (non bloquant):", expect.any(Error)]]);
    expect(consoleText()).not.toContain(endpoint);

    analytics.trackStartup();
    analytics.trackDeviceAdded('blind');
    expect(fetchMock).not.toHaveBeenCalled();
    expect(warn).toHaveBeenCalledTimes(1);
  });
});

describe('events', () => {
  it.each<[string, (a: Analytics) => void, string, Record<string, string | number> | undefined]>([
    ['trackProjectCreated', (a) => a.trackProjectCreated(), 'project_created', undefined],
    ['trackProjectOpened', (a) => a.trackProjectOpened(), 'project_opened', undefined],
    ['trackProjectSaved', (a) => a.trackProjectSaved(3), 'project_saved', { zone_count: 3 }],
    ['trackZoneCreated', (a) => a.trackZoneCreated('Séjour'), 'zone_created', { zone_name: 'Séjour' }],
    ['trackZoneDeleted', (a) => a.trackZoneDeleted('Cuisine'), 'zone_deleted', { zone_name: 'Cuisine' }],
    ['trackDeviceAdded', (a) => a.trackDeviceAdded('light_rgb'), 'device_added', { device_type: 'light_rgb' }],
    ['trackAppLaunch', (a) => a.trackAppLaunch(), 'app_launch', { platform: 'Windows', language: 'fr-FR' }],
  ])('%s sends %s with its parameters, then the version and the time', async (_fn, call, name, params) => {
    const analytics = await readyAnalytics();
    const before = Date.now();
    call(analytics);
    const after = Date.now();

    expect(log.mock.calls).toEqual([[`[Analytics] 📊 Event: ${name}`, params ?? '']]);
    const events = sent();
    expect(events).toHaveLength(1);
    const event = events[0]!;
    expect(event.name).toBe(name);
    expect(Object.keys(event.params)).toEqual([...Object.keys(params ?? {}), 'app_version', 'timestamp']);
    expect(event.params).toMatchObject({ ...params, app_version: '1.0.0' });
    const timestamp = String(event.params['timestamp']);
    expect(timestamp).toMatch(ISO_UTC_MILLIS);
    expect(Date.parse(timestamp)).toBeGreaterThanOrEqual(before);
    expect(Date.parse(timestamp)).toBeLessThanOrEqual(after);
  });

  it('replaces caller parameters named like the fixed ones but logs what the caller gave', async () => {
    const analytics = await readyAnalytics();
    const params = { app_version: '9.9.9', timestamp: 'yesterday', kind: 'x' };
    analytics.trackEvent('custom', params);
    expect(sent()[0]!.params).toMatchObject({ app_version: '1.0.0', kind: 'x' });
    expect(sent()[0]!.params['timestamp']).toMatch(ISO_UTC_MILLIS);
    expect(log.mock.calls).toEqual([['[Analytics] 📊 Event: custom', params]]);
  });

  it('posts JSON without cookies, kept alive past the page', async () => {
    const analytics = await readyAnalytics();
    analytics.trackProjectCreated();
    const [url, init] = fetchMock.mock.calls[0] as [URL, RequestInit];
    expect(String(url)).toBe(ENDPOINT);
    expect(init).toMatchObject({ method: 'POST', keepalive: true, credentials: 'omit' });
    expect(init.headers).toMatchObject({ 'Content-Type': 'application/json' });
  });

  it.each([
    ['a rejected request', () => Promise.reject(new TypeError('network down'))],
    [
      'fetch throwing at once',
      () => {
        throw new TypeError('blocked');
      },
    ],
  ])('swallows %s: no warning, the caller goes on', async (_label, failure) => {
    const analytics = await readyAnalytics();
    // A plain function, not a mock: a mock handles the promises it returns, which would hide
    // a rejection that the client forgot to handle.
    let calls = 0;
    vi.stubGlobal('fetch', () => {
      calls += 1;
      return failure();
    });
    expect(() => analytics.trackZoneDeleted('Salon')).not.toThrow();
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(calls).toBe(1);
    expect(warn).not.toHaveBeenCalled();
    expect(log.mock.calls).toEqual([['[Analytics] 📊 Event: zone_deleted', { zone_name: 'Salon' }]]);
  });

  it('drops events while the support check has not answered, marker included', async () => {
    const firstRun = await freshAnalytics();
    const starting = firstRun.initAnalytics(testSettings(ENDPOINT));
    firstRun.trackStartup();
    firstRun.trackProjectCreated();
    await starting;
    expect(fetchMock).not.toHaveBeenCalled();
    expect(log.mock.calls).toEqual([['[Analytics] ✅ Analytics initialisé']]);
    expect(storage.getItem(MARKER)).toBe('true');

    // Next launch, same storage: the lost first launch is not reported again.
    const secondRun = await readyAnalytics();
    secondRun.trackStartup();
    expect(sentNames()).toEqual(['app_launch']);
  });
});

describe('trackStartup', () => {
  it.each<[string, string | null, string[], string | null]>([
    ['absent', null, ['first_launch', 'app_launch'], 'true'],
    ['empty', '', ['first_launch', 'app_launch'], 'true'],
    ['"true"', 'true', ['app_launch'], 'true'],
    ['any other text', '0', ['app_launch'], '0'],
  ])('with the marker %s sends %j', async (_label, stored, names, after) => {
    if (stored !== null) storage.setItem(MARKER, stored);
    const analytics = await readyAnalytics();
    analytics.trackStartup();
    expect(sentNames()).toEqual(names);
    expect(storage.getItem(MARKER)).toBe(after);
    expect(warn).not.toHaveBeenCalled();
  });

  it('reports the platform and the web view language, not the interface one', async () => {
    storage.setItem('language', 'en');
    const analytics = await readyAnalytics();
    analytics.trackStartup();
    for (const event of sent()) {
      expect(event.params).toMatchObject({ platform: 'Windows', language: 'fr-FR' });
    }
  });

  it('says "unknown" when the web view gives no language', async () => {
    vi.stubGlobal('navigator', { userAgent: WINDOWS_WEBVIEW_UA, language: '' });
    const analytics = await readyAnalytics();
    analytics.trackAppLaunch();
    expect(sent()[0]!.params['language']).toBe('unknown');
  });

  it.each<[string, () => void, string[]]>([
    [
      'unreadable storage',
      () => {
        vi.spyOn(storage, 'getItem').mockImplementation(() => {
          throw new DOMException('denied', 'SecurityError');
        });
      },
      [],
    ],
    [
      'full storage',
      () => {
        vi.spyOn(storage, 'setItem').mockImplementation(() => {
          throw new DOMException('full', 'QuotaExceededError');
        });
      },
      ['first_launch'],
    ],
    ['no storage at all', () => vi.stubGlobal('localStorage', undefined), []],
  ])('with %s warns once and stops there', async (_label, breakStorage, names) => {
    const analytics = await readyAnalytics();
    breakStorage();
    expect(() => analytics.trackStartup()).not.toThrow();
    expect(sentNames()).toEqual(names);
    expect(warn.mock.calls).toEqual([['[Analytics] ⚠️ Erreur first launch:', expect.anything()]]);
  });
});

describe('detectPlatform', () => {
  it.each([
    ['the Windows web view', WINDOWS_WEBVIEW_UA, 'Windows'],
    ['upper-case Windows', 'MOZILLA/5.0 (WINDOWS NT 10.0)', 'Windows'],
    ['macOS', 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko)', 'macOS'],
    ['both mac and win', 'Mozilla/5.0 (Macintosh; Windows compatible)', 'macOS'],
    ['Linux WebKitGTK', 'Mozilla/5.0 (X11; Ubuntu; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)', 'Linux'],
    ['Android', 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko)', 'Linux'],
    ['ChromeOS', 'Mozilla/5.0 (X11; CrOS x86_64 14541.0.0) AppleWebKit/537.36 (KHTML, like Gecko)', 'Unknown'],
    ['an empty user agent', '', 'Unknown'],
  ])('%s gives %s', async (_label, userAgent, platform) => {
    vi.stubGlobal('navigator', { userAgent, language: 'fr-FR' });
    const analytics = await freshAnalytics();
    expect(analytics.detectPlatform()).toBe(platform);
  });

  it('gives Unknown without a navigator', async () => {
    vi.stubGlobal('navigator', undefined);
    const analytics = await freshAnalytics();
    expect(analytics.detectPlatform()).toBe('Unknown');
  });
});

describe('settingsFromEnv', () => {
  it('maps the build variables and leaves every missing one empty', () => {
    expect(settingsFromEnv({})).toEqual({
      endpoint: '',
      config: {
        apiKey: '',
        authDomain: '',
        projectId: '',
        storageBucket: '',
        messagingSenderId: '',
        appId: '',
        measurementId: '',
      },
    });
    const settings = settingsFromEnv({
      VITE_ANALYTICS_ENDPOINT: ' https://collect.example/e ',
      VITE_ANALYTICS_API_KEY: 'k',
      VITE_ANALYTICS_AUTH_DOMAIN: 'd',
      VITE_ANALYTICS_PROJECT_ID: 'p',
      VITE_ANALYTICS_STORAGE_BUCKET: 's',
      VITE_ANALYTICS_MESSAGING_SENDER_ID: 'm',
      VITE_ANALYTICS_APP_ID: 'a',
      VITE_ANALYTICS_MEASUREMENT_ID: true,
    });
    expect(settings.endpoint).toBe('https://collect.example/e');
    expect(Object.entries(settings.config)).toEqual([
      ['apiKey', 'k'],
      ['authDomain', 'd'],
      ['projectId', 'p'],
      ['storageBucket', 's'],
      ['messagingSenderId', 'm'],
      ['appId', 'a'],
      ['measurementId', ''],
    ]);
  });
});
