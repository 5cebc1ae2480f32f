// The page's bridge script run on its own, in a stand-in window without any transport until a
// test installs the message handler.
import { readFileSync } from 'node:fs';

export type Bridge = { invoke(cmd: string, args?: unknown, options?: unknown): Promise<unknown> };

export interface Sent {
  cmd: string;
  key: string;
  /** performance.now() when the message handler received it. */
  at: number;
}

export function fakeWindow(): Record<string, unknown> {
  return { crypto, console, setInterval, clearInterval };
}

export function loadBridge(win: Record<string, unknown>): Bridge {
  const source = readFileSync('src/channel/bridge.js', 'utf8').replace('__ORLUNE_INVOKE_KEY__', '"test-key"');
  new Function('window', source)(win);
  return win.__ORLUNE_BRIDGE__ as Bridge;
}

/** Installs a posted-message handler that records each call and answers it with its key. */
export function installHandler(win: Record<string, unknown>, sent: Sent[]): void {
  win.webkit = {
    messageHandlers: {
      orlune: {
        postMessage(text: string) {
          const m = JSON.parse(text) as { cmd: string; __orlune_invoke_key: string };
          sent.push({ cmd: m.cmd, key: m.__orlune_invoke_key, at: performance.now() });
          return Promise.resolve(JSON.stringify({ ok: true, value: m.cmd }));
        },
      },
    },
  };
}
