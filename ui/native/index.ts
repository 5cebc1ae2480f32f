// The page's only door to the native side. Everything else reaches files and the folder dialog
// through `NativeCommands`, so tests can swap the bridge for a fake one.

export interface OpenDialogOptions {
  directory?: boolean;
  multiple?: boolean;
  title?: string;
}

/** A failure rejects with the native failure text (a string). */
export interface NativeCommands {
  exists(path: string): Promise<boolean>;
  readTextFile(path: string): Promise<string>;
  writeTextFile(path: string, text: string): Promise<void>;
  remove(path: string): Promise<void>;
  openDialog(options: OpenDialogOptions): Promise<string | null>;
}

export interface InvokeOptions {
  headers?: Record<string, string>;
}

/** The native bridge's call: resolves with the command's result, rejects with its error value. */
export type BridgeInvoke = (cmd: string, args?: unknown, options?: InvokeOptions) => Promise<unknown>;

declare global {
  interface Window {
    __ORLUNE_BRIDGE__?: { invoke: BridgeInvoke };
  }
}

export const COMMANDS = {
  exists: 'plugin:fs|exists',
  readTextFile: 'plugin:fs|read_text_file',
  writeTextFile: 'plugin:fs|write_text_file',
  remove: 'plugin:fs|remove',
  openDialog: 'plugin:dialog|open',
} as const;

/** Rejections from the bridge are JSON strings; anything else (a failed fetch) is made one. */
export function failureText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  if (reason !== null && typeof reason === 'object' && 'message' in reason) {
    const message = (reason as { message: unknown }).message;
    if (typeof message === 'string') return message;
  }
  return String(reason);
}

// Fatal is off and the BOM is dropped: bad bytes become U+FFFD instead of failing the read.
const decoder = new TextDecoder('utf-8');
const encoder = new TextEncoder();

/** File contents arrive as an ArrayBuffer (IPC scheme) or an array of byte values (posted message). */
export function decodeFileBytes(raw: unknown): string {
  // Tested by tag rather than instanceof: the buffer may come from another realm.
  if (Object.prototype.toString.call(raw) === '[object ArrayBuffer]') return decoder.decode(raw as ArrayBuffer);
  if (ArrayBuffer.isView(raw)) return decoder.decode(raw);
  if (Array.isArray(raw)) return decoder.decode(Uint8Array.from(raw as number[]));
  throw `unexpected file content of type ${raw === null ? 'null' : typeof raw}`;
}

function pathText(path: string | URL): string {
  if (path instanceof URL) {
    if (path.protocol !== 'file:') throw new TypeError('Must be a file URL.');
    return path.toString();
  }
  return path;
}

async function call(invoke: BridgeInvoke, cmd: string, args: unknown, options?: InvokeOptions) {
  try {
    return await invoke(cmd, args, options);
  } catch (reason) {
    throw failureText(reason);
  }
}

export function createNativeCommands(invoke: BridgeInvoke) {
  return {
    async exists(path: string | URL): Promise<boolean> {
      return (await call(invoke, COMMANDS.exists, { path: pathText(path) })) === true;
    },
    async readTextFile(path: string | URL): Promise<string> {
      const raw = await call(invoke, COMMANDS.readTextFile, { path: pathText(path) });
      return decodeFileBytes(raw);
    },
    async writeTextFile(path: string | URL, text: string): Promise<void> {
      // The body travels raw; the path goes URI-encoded in a header, and "undefined" stands for
      // "no options" (the native side ignores a header it cannot read as options).
      await call(invoke, COMMANDS.writeTextFile, encoder.encode(text), {
        headers: { path: encodeURIComponent(pathText(path)), options: 'undefined' },
      });
    },
    async remove(path: string | URL): Promise<void> {
      await call(invoke, COMMANDS.remove, { path: pathText(path) });
    },
    async openDialog(options: OpenDialogOptions): Promise<string | null> {
      const answer = await call(invoke, COMMANDS.openDialog, { options: Object.freeze(options) });
      return typeof answer === 'string' ? answer : null;
    },
  } satisfies NativeCommands;
}

function bridgeInvoke(cmd: string, args?: unknown, options?: InvokeOptions): Promise<unknown> {
  const bridge = typeof window === 'undefined' ? undefined : window.__ORLUNE_BRIDGE__;
  if (!bridge) return Promise.reject('native bridge unavailable');
  return bridge.invoke(cmd, args, options);
}

/** The implementation over `window.__ORLUNE_BRIDGE__`, looked up at each call. */
export const nativeCommands: NativeCommands = createNativeCommands(bridgeInvoke);

export const APP_COMMANDS = {
  setCloseGuard: 'set_close_guard',
  closeWindow: 'close_window',
} as const;

/** Dispatched on the page's window for each close request the guard held back. */
export const CLOSE_REQUESTED_EVENT = 'orlune-close-requested';

/** The page's own window. A failure rejects with the native failure text (a string). */
export interface WindowCommands {
  /**
   * While armed, a request to close the window (its close button, the window manager, Ctrl+Q)
   * leaves it open and is told to `onCloseRequested` listeners instead. A reload disarms it.
   */
  setCloseGuard(armed: boolean): Promise<void>;
  /** Closes the window now, armed or not; the process then ends, so the answer may never come. */
  closeWindow(): Promise<void>;
  /** Calls `listener` on each close request held back; returns its unsubscribe. */
  onCloseRequested(listener: () => void): () => void;
}

/** The window commands over `invoke`, hearing close requests on `events` (the page's window). */
export function createWindowCommands(invoke: BridgeInvoke, events: EventTarget | undefined): WindowCommands {
  return {
    async setCloseGuard(armed: boolean): Promise<void> {
      await call(invoke, APP_COMMANDS.setCloseGuard, { armed });
    },
    async closeWindow(): Promise<void> {
      await call(invoke, APP_COMMANDS.closeWindow, undefined);
    },
    onCloseRequested(listener: () => void): () => void {
      if (!events) return () => undefined;
      const handler = () => listener();
      events.addEventListener(CLOSE_REQUESTED_EVENT, handler);
      return () => events.removeEventListener(CLOSE_REQUESTED_EVENT, handler);
    },
  };
}

/** The page's window over the native bridge (no events where there is no window: prerender). */
export const windowCommands: WindowCommands = createWindowCommands(
  bridgeInvoke,
  typeof window === 'undefined' ? undefined : window,
);
