// End to end over loopback: what a collection endpoint really receives from the client.
import { createServer } from 'node:http';
import type { IncomingHttpHeaders, Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { freshAnalytics, ISO_UTC_MILLIS, stubBrowser, testSettings } from './test-support';

interface Received {
  method: string | undefined;
  url: string | undefined;
  headers: IncomingHttpHeaders;
  body: string;
}

let server: Server;
let endpoint: string;
const received: Received[] = [];
let waiter: { count: number; resolve: () => void } | null = null;

function waitForRequests(count: number, timeoutMs = 5000): Promise<void> {
  if (received.length >= count) return Promise.resolve();
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`received ${received.length} of ${count} requests`)), timeoutMs);
    waiter = {
      count,
      resolve: () => {
        clearTimeout(timer);
        resolve();
      },
    };
  });
}

beforeAll(async () => {
  server = createServer((request, response) => {
    let body = '';
    request.setEncoding('utf8');
    request.on('data', (chunk: string) => (body += chunk));
    request.on('end', () => {
      received.push({ method: request.method, url: request.url, headers: request.headers, body });
      response.writeHead(204).end();
      if (waiter && received.length >= waiter.count) waiter.resolve();
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  endpoint = `http://127.0.0.1:${(server.address() as AddressInfo).port}/collect`;
});

afterAll(async () => {
  await new Promise((resolve) => server.close(resolve));
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('collection endpoint', () => {
  it('receives every event of a session with its parameters, version and time', async () => {
    stubBrowser(undefined, 'de-CH');
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
    const settings = testSettings(endpoint);
    const analytics = await freshAnalytics();
    await analytics.initAnalytics(settings);

    const before = Date.now();
    analytics.trackStartup();
    analytics.trackProjectOpened();
    analytics.trackProjectSaved(2);
    analytics.trackZoneCreated('Chambre d’amis');
    analytics.trackZoneDeleted('Salon');
    analytics.trackDeviceAdded('hvac');
    const after = Date.now();
    await waitForRequests(7);

    for (const request of received) {
      expect(request.method).toBe('POST');
      expect(request.url).toBe('/collect');
      expect(request.headers['content-type']).toBe('application/json');
      expect(request.headers['x-api-key']).toBe(settings.config.apiKey);
    }
    const bodies = received.map((request) => JSON.parse(request.body) as Record<string, unknown>);
    for (const body of bodies) {
      expect(body).toMatchObject({
        measurement_id: settings.config.measurementId,
        app_id: settings.config.appId,
        project_id: settings.config.projectId,
      });
      const timestamp = (body['params'] as Record<string, unknown>)['timestamp'];
      expect(timestamp).toMatch(ISO_UTC_MILLIS);
      expect(Date.parse(String(timestamp))).toBeGreaterThanOrEqual(before);
      expect(Date.parse(String(timestamp))).toBeLessThanOrEqual(after);
    }

    // Requests run side by side, so arrival order is not the order they were made in.
    const byName = new Map(bodies.map((body) => [body['name'], body['params']]));
    const launch = { platform: 'Windows', language: 'de-CH', app_version: '1.0.0' };
    const expected: [string, Record<string, unknown>][] = [
      ['first_launch', launch],
      ['app_launch', launch],
      ['project_opened', { app_version: '1.0.0' }],
      ['project_saved', { zone_count: 2, app_version: '1.0.0' }],
      ['zone_created', { zone_name: 'Chambre d’amis', app_version: '1.0.0' }],
      ['zone_deleted', { zone_name: 'Salon', app_version: '1.0.0' }],
      ['device_added', { device_type: 'hvac', app_version: '1.0.0' }],
    ];
    expect([...byName.keys()].sort()).toEqual(expected.map(([name]) => name).sort());
    for (const [name, params] of expected) {
      const got = byName.get(name) as Record<string, unknown>;
      expect(Object.keys(got)).toEqual([...Object.keys(params), 'timestamp']);
      expect(got).toMatchObject(params);
    }
  });
});
