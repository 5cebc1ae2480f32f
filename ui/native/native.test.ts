import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  CLOSE_REQUESTED_EVENT,
  createNativeCommands,
  createWindowCommands,
  decodeFileBytes,
  nativeCommands,
  type BridgeInvoke,
} from './index';

function recordingBridge(answer: unknown = null) {
  const invoke = vi.fn<BridgeInvoke>(async () => answer);
  return { invoke, native: createNativeCommands(invoke) };
}

const bytes = (...values: number[]) => new Uint8Array(values);

describe('command wrappers', () => {
  it.each([
    ['exists', (n: ReturnType<typeof createNativeCommands>) => n.exists('/p/a b.json'), 'plugin:fs|exists'],
    [
      'readTextFile',
      (n: ReturnType<typeof createNativeCommands>) => n.readTextFile('/p/a b.json'),
      'plugin:fs|read_text_file',
    ],
    ['remove', (n: ReturnType<typeof createNativeCommands>) => n.remove('/p/a b.json'), 'plugin:fs|remove'],
  ])('%s sends its key and {path}', async (_name, run, key) => {
    const { invoke, native } = recordingBridge(new ArrayBuffer(0));
    await run(native);
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(invoke.mock.calls[0]!.slice(0, 2)).toEqual([key, { path: '/p/a b.json' }]);
  });

  it('writeTextFile sends the UTF-8 bytes raw, the encoded path and "undefined" options in headers', async () => {
    const { invoke, native } = recordingBridge();
    await native.writeTextFile('/p/Salle à manger#1.json', 'é"\n');
    const [cmd, body, options] = invoke.mock.calls[0]!;
    expect(cmd).toBe('plugin:fs|write_text_file');
    expect(body).toBeInstanceOf(Uint8Array);
    expect(Array.from(body as Uint8Array)).toEqual([0xc3, 0xa9, 0x22, 0x0a]);
    expect(options).toEqual({
      headers: { path: '%2Fp%2FSalle%20%C3%A0%20manger%231.json', options: 'undefined' },
    });
  });

  it('openDialog sends frozen options and answers the folder or null', async () => {
    const { invoke, native } = recordingBridge('/home/u/projet');
    const options = { directory: true, multiple: false, title: 'Choisir' };
    await expect(native.openDialog(options)).resolves.toBe('/home/u/projet');
    const [cmd, args] = invoke.mock.calls[0]!;
    expect(cmd).toBe('plugin:dialog|open');
    expect(args).toEqual({ options });
    expect(Object.isFrozen((args as { options: object }).options)).toBe(true);

    invoke.mockResolvedValueOnce(null);
    await expect(native.openDialog({ directory: true })).resolves.toBeNull();
  });

  it.each([
    [true, true],
    [false, false],
  ])('exists answers %s', async (answer, expected) => {
    const { native } = recordingBridge(answer);
    await expect(native.exists('/p/x')).resolves.toBe(expected);
  });

  it.each([
    ['a JSON string', 'forbidden path: /etc/x', 'forbidden path: /etc/x'],
    ['an Error', new TypeError('Load failed'), 'Load failed'],
    ['a number', 42, '42'],
  ])('a rejection with %s reaches the caller as a string', async (_what, reason, text) => {
    const invoke: BridgeInvoke = () => Promise.reject(reason);
    const native = createNativeCommands(invoke);
    for (const run of [
      () => native.exists('/p/x'),
      () => native.readTextFile('/p/x'),
      () => native.writeTextFile('/p/x', ''),
      () => native.remove('/p/x'),
      () => native.openDialog({}),
    ]) {
      await expect(run()).rejects.toBe(text);
    }
  });

  it('accepts a file URL and refuses any other URL with a type error', async () => {
    const { invoke, native } = recordingBridge(false);
    await native.exists(new URL('file:///p/x.json'));
    expect(invoke.mock.calls[0]![1]).toEqual({ path: 'file:///p/x.json' });
    await expect(native.exists(new URL('https://example.test/x'))).rejects.toThrow(
      new TypeError('Must be a file URL.'),
    );
    expect(invoke).toHaveBeenCalledTimes(1);
  });
});

describe('window commands', () => {
  it('send the guard as {armed} and the close with no arguments, answered with null', async () => {
    const invoke = vi.fn<BridgeInvoke>(async () => null);
    const win = createWindowCommands(invoke, new EventTarget());
    await expect(win.setCloseGuard(true)).resolves.toBeUndefined();
    await expect(win.setCloseGuard(false)).resolves.toBeUndefined();
    await expect(win.closeWindow()).resolves.toBeUndefined();
    expect(invoke.mock.calls.map((c) => c.slice(0, 2))).toEqual([
      ['set_close_guard', { armed: true }],
      ['set_close_guard', { armed: false }],
      ['close_window', undefined],
    ]);
  });

  it('reject with the native text', async () => {
    const win = createWindowCommands(() => Promise.reject(new Error('Command close_window not found')), undefined);
    await expect(win.closeWindow()).rejects.toBe('Command close_window not found');
    await expect(win.setCloseGuard(true)).rejects.toBe('Command close_window not found');
  });

  it('tell each close request to the listeners until they unsubscribe', () => {
    const events = new EventTarget();
    const win = createWindowCommands(async () => null, events);
    const first = vi.fn();
    const second = vi.fn();
    const stopFirst = win.onCloseRequested(first);
    win.onCloseRequested(second);
    events.dispatchEvent(new Event(CLOSE_REQUESTED_EVENT));
    stopFirst();
    events.dispatchEvent(new Event(CLOSE_REQUESTED_EVENT));
    events.dispatchEvent(new Event('close'));
    expect(first).toHaveBeenCalledTimes(1);
    expect(second).toHaveBeenCalledTimes(2);
    expect(CLOSE_REQUESTED_EVENT).toBe('orlune-close-requested');
  });

  it('hear nothing where there is no window', () => {
    const win = createWindowCommands(async () => null, undefined);
    expect(() => win.onCloseRequested(vi.fn())()).not.toThrow();
  });
});

describe('decodeFileBytes', () => {
  it.each([
    ['plain UTF-8', bytes(0x63, 0x61, 0x66, 0xc3, 0xa9), 'café'],
    ['a leading byte-order mark is dropped', bytes(0xef, 0xbb, 0xbf, 0x7b, 0x7d), '{}'],
    ['only the first byte-order mark goes', bytes(0xef, 0xbb, 0xbf, 0xef, 0xbb, 0xbf), '\ufeff'],
    ['an invalid byte becomes U+FFFD', bytes(0x61, 0xff, 0x62), 'a\ufffdb'],
    ['a truncated sequence becomes U+FFFD', bytes(0x61, 0xc3), 'a\ufffd'],
    ['empty', bytes(), ''],
  ])('%s', (_name, input, text) => {
    expect(decodeFileBytes(input.buffer)).toBe(text);
    expect(decodeFileBytes(Array.from(input))).toBe(text);
  });

  it('refuses a result that is no byte content', () => {
    expect(() => decodeFileBytes('text')).toThrow();
    expect(() => decodeFileBytes(null)).toThrow();
  });
});

describe('bridge lookup', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it('calls window.__ORLUNE_BRIDGE__.invoke at call time', async () => {
    const invoke = vi.fn<BridgeInvoke>(async () => true);
    vi.stubGlobal('window', { __ORLUNE_BRIDGE__: { invoke } });
    await expect(nativeCommands.exists('/p/zones.config.json')).resolves.toBe(true);
    expect(invoke).toHaveBeenCalledWith('plugin:fs|exists', { path: '/p/zones.config.json' }, undefined);
  });

  it('rejects with a text when there is no bridge', async () => {
    vi.stubGlobal('window', {});
    await expect(nativeCommands.readTextFile('/p/x')).rejects.toBe('native bridge unavailable');
  });
});
