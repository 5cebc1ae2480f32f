// The bridge script on its own (no window): calls made before any transport exists wait in
// its queue and go out in order once one appears.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';

type Bridge = { invoke(cmd: string, args?: unknown, options?: unknown): Promise<unknown> };

function loadBridge(win: Record<string, unknown>): Bridge {
  const source = readFileSync('src/channel/bridge.js', 'utf8').replace('__ORLUNE_INVOKE_KEY__', '"test-key"');
  new Function('window', source)(win);
  return win.__ORLUNE_BRIDGE__ as Bridge;
}

function fakeWindow(): Record<string, unknown> {
  return { crypto, console, setInterval, clearInterval };
}

describe('bridge queue', () => {
  it('holds calls until the message handler exists, then sends them in order', async () => {
    const win = fakeWindow();
    const bridge = loadBridge(win);
    const sent: { cmd: string; key: string; at: number }[] = [];
    const first = bridge.invoke('first', { n: 1 });
    const second = bridge.invoke('second');
    const installedAt = await new Promise<number>((resolve) => setTimeout(() => {
      win.webkit = { messageHandlers: { orlune: { postMessage(text: string) {
        const m = JSON.parse(text) as { cmd: string; __orlune_invoke_key: string };
        sent.push({ cmd: m.cmd, key: m.__orlune_invoke_key, at: Date.now() });
        return Promise.resolve(JSON.stringify({ ok: true, value: m.cmd }));
      } } } };
      resolve(Date.now());
    }, 120));
    expect(await first).toBe('first');
    expect(await second).toBe('second');
    expect(sent.map((s) => s.cmd)).toEqual(['first', 'second']);
    expect(sent.every((s) => s.key === 'test-key')).toBe(true);
    expect(sent[0]!.at - installedAt).toBeLessThan(200);
  });

  it('rejects with the error value and exposes nothing but invoke', async () => {
    const win = fakeWindow();
    win.webkit = { messageHandlers: { orlune: {
      postMessage: () => Promise.resolve(JSON.stringify({ ok: false, value: 'Command x not found' })),
    } } };
    const bridge = loadBridge(win);
    await expect(bridge.invoke('x')).rejects.toBe('Command x not found');
    expect(Object.keys(bridge)).toEqual(['invoke']);
    expect(Object.isFrozen(bridge)).toBe(true);
    expect(Object.keys(win)).not.toContain('__ORLUNE_BRIDGE__');
  });
});
