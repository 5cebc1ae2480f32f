// The bridge script on its own (no window): calls made before any transport exists wait in
// its queue and go out in order once one appears. How soon they go is a figure of
// bridge-queue.bench.ts.
import { describe, expect, it } from 'vitest';
import { fakeWindow, installHandler, loadBridge, type Sent } from './bridge-script';

describe('bridge queue', () => {
  it('holds calls until the message handler exists, then sends them in order', async () => {
    const win = fakeWindow();
    const bridge = loadBridge(win);
    const sent: Sent[] = [];
    const first = bridge.invoke('first', { n: 1 });
    const second = bridge.invoke('second');
    await new Promise((resolve) => setTimeout(resolve, 120));
    expect(sent).toEqual([]);
    installHandler(win, sent);
    expect(await first).toBe('first');
    expect(await second).toBe('second');
    expect(sent.map((s) => s.cmd)).toEqual(['first', 'second']);
    expect(sent.every((s) => s.key === 'test-key')).toBe(true);
  });

  it('rejects with the error value and exposes nothing but invoke', async () => {
    const win = fakeWindow();
    win.webkit = {
      messageHandlers: {
        orlune: {
          postMessage: () => Promise.resolve(JSON.stringify({ ok: false, value: 'Command x not found' })),
        },
      },
    };
    const bridge = loadBridge(win);
    await expect(bridge.invoke('x')).rejects.toBe('Command x not found');
    expect(Object.keys(bridge)).toEqual(['invoke']);
    expect(Object.isFrozen(bridge)).toBe(true);
    expect(Object.keys(win)).not.toContain('__ORLUNE_BRIDGE__');
  });
});
