// A stand-in for the native bridge that works on real folders: the same command keys, argument
// forms, folder scope and failure texts as the native file and dialog services, plus a scripted
// folder dialog and per-call delays and failures, so store tests can exercise real files. The
// file command table in tests/contract runs against both, so the two cannot part unnoticed.
// It also plays the window's close guard: the two window commands, and close requests.
import * as fs from 'node:fs';
import * as os from 'node:os';
import * as nodePath from 'node:path';
import { performance } from 'node:perf_hooks';
import {
  APP_COMMANDS,
  CLOSE_REQUESTED_EVENT,
  COMMANDS,
  createNativeCommands,
  createWindowCommands,
  type InvokeOptions,
  type NativeCommands,
  type WindowCommands,
} from '../../ui/native';

export type CommandName = 'exists' | 'read_text_file' | 'write_text_file' | 'remove' | 'open';

export interface CallRecord {
  cmd: CommandName;
  /** The path sent (for the dialog: its title). */
  path: string;
}

export type PathMatch = string | RegExp | ((path: string) => boolean);

export interface Injection {
  cmd?: CommandName;
  path?: PathMatch;
  /** Wait this long before the command runs. */
  delayMs?: number;
  /** Reject with this text instead of running the command. */
  fail?: string;
  /** How many matching calls it applies to (default: every one). */
  times?: number;
}

export interface Gate {
  /** Resolves when a matching call has arrived and is being held. */
  readonly reached: Promise<void>;
  /** Lets the held call run. */
  release(): void;
}

export type DialogAnswer = string | null | { reject: string };

/** A window command as it arrived; kept apart from `calls`, which holds the file work only. */
export type WindowCall = { cmd: 'set_close_guard'; armed: boolean } | { cmd: 'close_window' };

interface ActiveInjection extends Injection {
  remaining: number;
}

interface PendingGate {
  cmd?: CommandName;
  path?: PathMatch;
  arrived: () => void;
  opened: Promise<void>;
}

const ERRNO_TEXT: Record<string, [number, string]> = {
  EPERM: [1, 'Operation not permitted'],
  ENOENT: [2, 'No such file or directory'],
  EIO: [5, 'Input/output error'],
  EACCES: [13, 'Permission denied'],
  EBUSY: [16, 'Device or resource busy'],
  EEXIST: [17, 'File exists'],
  ENOTDIR: [20, 'Not a directory'],
  EISDIR: [21, 'Is a directory'],
  EINVAL: [22, 'Invalid argument'],
  ENOSPC: [28, 'No space left on device'],
  EROFS: [30, 'Read-only file system'],
  ENAMETOOLONG: [36, 'File name too long'],
  ENOTEMPTY: [39, 'Directory not empty'],
  ELOOP: [40, 'Too many levels of symbolic links'],
};

/** The OS error as the native side prints it: message, " (os error N)". */
export function systemErrorText(error: unknown): string {
  const code = (error as NodeJS.ErrnoException | null)?.code ?? '';
  const known = ERRNO_TEXT[code];
  if (known) return `${known[1]} (os error ${known[0]})`;
  const errno = (error as NodeJS.ErrnoException | null)?.errno;
  const message = error instanceof Error ? error.message : String(error);
  return typeof errno === 'number' ? `${message} (os error ${Math.abs(errno)})` : message;
}

const TRAVERSAL = 'cannot traverse directory, rewrite the path without the use of `../`';

function hasParentStep(path: string): boolean {
  // Only "/" separates here: a backslash is part of a name.
  return path.split('/').includes('..');
}

function matches(match: PathMatch | undefined, path: string): boolean {
  if (match === undefined) return true;
  if (typeof match === 'string') return match === path;
  if (match instanceof RegExp) return match.test(path);
  return match(path);
}

const SHORT_NAMES: Record<string, CommandName> = {
  [COMMANDS.exists]: 'exists',
  [COMMANDS.readTextFile]: 'read_text_file',
  [COMMANDS.writeTextFile]: 'write_text_file',
  [COMMANDS.remove]: 'remove',
  [COMMANDS.openDialog]: 'open',
};

export class FakeNative {
  /** Every call in the order it arrived. */
  readonly calls: CallRecord[] = [];
  /** Time spent in file-system work, milliseconds. */
  fileTimeMs = 0;
  /** Highest number of calls in progress at once. */
  maxConcurrent = 0;
  /**
   * Behave as over the posted-message transport: file contents come back as an array of
   * numbers, and a plain array sent as arguments is JSON rather than bytes.
   */
  bytesAsArray = false;

  private inFlight = 0;
  /** Folders whose direct entries are in reach (a pick). */
  private readonly scope: string[] = [];
  /** Folders in reach at every depth, and single files (drops onto the window). */
  private readonly trees: string[] = [];
  private readonly files: string[] = [];
  private readonly dialogAnswers: DialogAnswer[] = [];
  private readonly injections: ActiveInjection[] = [];
  private readonly gates: PendingGate[] = [];

  /** Every window command in the order it arrived. */
  readonly windowCalls: WindowCall[] = [];
  /** Whether a close request would be held back now. */
  closeGuardArmed = false;
  /** Set once the window has closed (the native process would end here). */
  windowClosed = false;
  private readonly windowEvents = new EventTarget();
  private readonly windowGates: { cmd: string; arrived: () => void; opened: Promise<void> }[] = [];

  /** The page-side wrappers, running over this fake bridge. */
  readonly commands: NativeCommands = createNativeCommands((cmd, args, options) => this.invoke(cmd, args, options));

  /** The page's window commands over this fake bridge, hearing the close requests it fires. */
  readonly window: WindowCommands = createWindowCommands(
    (cmd, args, options) => this.invoke(cmd, args, options),
    this.windowEvents,
  );

  /**
   * A request to close the window, as its close button, the window manager or Ctrl+Q makes it:
   * held back and told to the page while the guard is armed, else the window closes. Answers
   * whether it closed.
   */
  requestClose(): boolean {
    if (this.windowClosed) return true;
    if (this.closeGuardArmed) {
      this.windowEvents.dispatchEvent(new Event(CLOSE_REQUESTED_EVENT));
      return false;
    }
    this.windowClosed = true;
    return true;
  }

  /** Queue the folder dialog's next answers (a path, null for cancel, or a rejection). */
  answerDialog(...answers: DialogAnswer[]): this {
    this.dialogAnswers.push(...answers);
    return this;
  }

  /** Put a folder in scope as the dialog does when it answers, without a dialog call. */
  allowFolder(folder: string): this {
    this.addToScope(folder);
    return this;
  }

  /**
   * Put paths in scope as a drop onto the window does: a folder with everything below it, any
   * other path as that one path.
   */
  drop(...paths: string[]): this {
    for (const path of paths) {
      const named = absolutePath(path);
      let isDir = false;
      try {
        isDir = !path.includes('\0') && fs.statSync(path).isDirectory();
      } catch {
        // absent: a single path
      }
      for (const form of [named, resolveLinks(named, true)]) {
        const list = isDir ? this.trees : this.files;
        if (!list.includes(form)) list.push(form);
      }
    }
    return this;
  }

  inject(injection: Injection): this {
    this.injections.push({ ...injection, remaining: injection.times ?? Infinity });
    return this;
  }

  /** Hold the next matching call until released, so tests can act while it is in flight. */
  hold(match: { cmd?: CommandName; path?: PathMatch } = {}): Gate {
    const { gate, waiting } = newGate();
    this.gates.push({ ...match, ...waiting });
    return gate;
  }

  clearCalls(): void {
    this.calls.length = 0;
  }

  async invoke(cmd: string, args?: unknown, options?: InvokeOptions): Promise<unknown> {
    if (cmd === APP_COMMANDS.setCloseGuard || cmd === APP_COMMANDS.closeWindow) return this.runWindow(cmd, args);
    const name = SHORT_NAMES[cmd];
    if (!name) throw `Command ${cmd} not allowed by ACL`;
    const recordedPath =
      name === 'open'
        ? String((args as { options?: { title?: unknown } })?.options?.title ?? '')
        : name === 'write_text_file'
          ? (percentDecode(options?.headers?.path ?? '') ?? options?.headers?.path ?? '')
          : String((args as { path?: unknown } | undefined)?.path ?? '');
    this.calls.push({ cmd: name, path: recordedPath });
    this.inFlight++;
    this.maxConcurrent = Math.max(this.maxConcurrent, this.inFlight);
    try {
      const gateIndex = this.gates.findIndex(
        (g) => (g.cmd === undefined || g.cmd === name) && matches(g.path, recordedPath),
      );
      if (gateIndex >= 0) await passGate(this.gates.splice(gateIndex, 1)[0]!);
      for (const injection of this.injections) {
        if (injection.remaining <= 0) continue;
        if (injection.cmd !== undefined && injection.cmd !== name) continue;
        if (!matches(injection.path, recordedPath)) continue;
        injection.remaining--;
        if (injection.delayMs) await new Promise((r) => setTimeout(r, injection.delayMs));
        if (injection.fail !== undefined) throw injection.fail;
      }
      const started = performance.now();
      try {
        return this.run(name, args, options);
      } finally {
        this.fileTimeMs += performance.now() - started;
      }
    } finally {
      this.inFlight--;
    }
  }

  /** Hold the next window command named `cmd` before it acts, until released. */
  holdWindow(cmd: WindowCall['cmd']): Gate {
    const { gate, waiting } = newGate();
    this.windowGates.push({ cmd, ...waiting });
    return gate;
  }

  private async runWindow(cmd: string, args: unknown): Promise<null> {
    const gate = this.windowGates.findIndex((g) => g.cmd === cmd);
    if (gate >= 0) await passGate(this.windowGates.splice(gate, 1)[0]!);
    if (this.windowClosed) throw 'the window is closed';
    if (cmd === APP_COMMANDS.closeWindow) {
      this.windowCalls.push({ cmd: 'close_window' });
      this.windowClosed = true;
      return null;
    }
    const armed = (args as { armed?: unknown } | null | undefined)?.armed;
    const invalid = (text: string) => `invalid args \`armed\` for command \`set_close_guard\`: ${text}`;
    if (isBytes(args))
      throw invalid('command set_close_guard expected a value for key armed but the IPC call used a bytes payload');
    if (armed === undefined) throw invalid('command set_close_guard missing required key armed');
    if (typeof armed !== 'boolean') throw invalid(`invalid type: ${describeJson(armed)}, expected a boolean`);
    this.windowCalls.push({ cmd: 'set_close_guard', armed });
    this.closeGuardArmed = armed;
    return null;
  }

  private run(name: CommandName, args: unknown, options?: InvokeOptions): unknown {
    switch (name) {
      case 'exists': {
        const { path } = this.jsonArgs('exists', args);
        const target = this.resolve(path, true);
        if (target.includes('\0')) return false;
        try {
          fs.statSync(systemPath(target, path));
          return true;
        } catch {
          return false;
        }
      }
      case 'read_text_file': {
        const { path } = this.jsonArgs('read_text_file', args);
        const target = this.resolve(path, true);
        if (target.includes('\0')) throw `failed to open file at path: ${path} with error: ${NUL_PATH}`;
        let fd: number;
        try {
          fd = fs.openSync(systemPath(target, path), 'r');
        } catch (e) {
          throw `failed to open file at path: ${path} with error: ${systemErrorText(e)}`;
        }
        try {
          const bytes = fs.readFileSync(fd);
          if (this.bytesAsArray) return Array.from(bytes);
          return bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
        } catch (e) {
          throw `failed to read file as text at path: ${path} with error: ${systemErrorText(e)}`;
        } finally {
          fs.closeSync(fd);
        }
      }
      case 'write_text_file': {
        const header = options?.headers?.path;
        if (header === undefined) throw 'missing file path';
        const decoded = percentDecode(header);
        if (decoded === null) throw 'path is not a valid UTF-8';
        const path = pathArgument(decoded);
        if (path === null) throw `Unsafe PathBuf: ${TRAVERSAL}`;
        // The body is judged before the scope and before the file is touched, as natively: a
        // malformed call never truncates anything.
        const bytes = this.bodyBytes(args);
        if (bytes === null) throw 'unexpected invoke body';
        const target = this.resolve(path, true);
        if (target.includes('\0')) throw `failed to open file at path: ${path} with error: ${NUL_PATH}`;
        let fd: number;
        try {
          fd = fs.openSync(systemPath(target, path), 'w');
        } catch (e) {
          throw `failed to open file at path: ${path} with error: ${systemErrorText(e)}`;
        }
        try {
          fs.writeSync(fd, bytes);
        } catch (e) {
          throw `failed to write bytes to file at path: ${path} with error: ${systemErrorText(e)}`;
        } finally {
          fs.closeSync(fd);
        }
        return null;
      }
      case 'remove': {
        const { path, recursive } = this.jsonArgs('remove', args);
        // The last component is not followed: removing a link removes the link.
        const target = this.resolve(path, false);
        if (target.includes('\0')) throw `failed to get metadata of path: ${path} with error: ${NUL_PATH}`;
        let stat: fs.Stats;
        try {
          stat = fs.lstatSync(systemPath(target, path));
        } catch (e) {
          throw `failed to get metadata of path: ${path} with error: ${systemErrorText(e)}`;
        }
        try {
          if (stat.isDirectory() && recursive) this.removeTree(path, target);
          else if (stat.isDirectory()) fs.rmdirSync(target);
          else fs.unlinkSync(target);
        } catch (e) {
          if (typeof e === 'string') throw e;
          throw `failed to remove path: ${path} with error: ${systemErrorText(e)}`;
        }
        return null;
      }
      case 'open': {
        if (this.dialogAnswers.length === 0) throw 'fake native: no scripted dialog answer';
        const answer = this.dialogAnswers.shift()!;
        if (answer !== null && typeof answer === 'object') throw answer.reject;
        if (answer !== null) this.addToScope(answer);
        return answer;
      }
    }
  }

  /**
   * A command with JSON arguments: its path (the framework's argument errors first), then its
   * options. Over the IPC scheme bytes and plain arrays are a bytes body; a posted message
   * carries both as a JSON array, which has no path.
   */
  private jsonArgs(command: string, args: unknown): { path: string; recursive: boolean } {
    const invalid = (key: string, inner: string) => `invalid args \`${key}\` for command \`${command}\`: ${inner}`;
    if (!this.bytesAsArray && (isBytes(args) || Array.isArray(args))) {
      throw invalid('path', `command ${command} expected a value for key path but the IPC call used a bytes payload`);
    }
    const object =
      args !== null && typeof args === 'object' && !Array.isArray(args) ? (args as Record<string, unknown>) : {};
    if (!('path' in object) || object.path === undefined) {
      throw invalid('path', `command ${command} missing required key path`);
    }
    const raw = object.path;
    if (typeof raw !== 'string') throw invalid('path', `invalid type: ${describeJson(raw)}, expected a string`);
    const path = pathArgument(raw);
    if (path === null) {
      throw invalid('path', `invalid value: ${describeJson(raw)}, expected Unsafe PathBuf: ${TRAVERSAL}`);
    }
    const optionsError = readOptions(object.options);
    if (optionsError !== null) throw invalid('options', optionsError.text);
    const opts = object.options as Record<string, unknown> | null | undefined;
    return { path, recursive: opts?.recursive === true };
  }

  /** The write body as bytes: raw bytes as they are, a JSON array by its byte values. */
  private bodyBytes(args: unknown): Uint8Array | null {
    if (ArrayBuffer.isView(args)) return new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
    if (Object.prototype.toString.call(args) === '[object ArrayBuffer]') return new Uint8Array(args as ArrayBuffer);
    if (!Array.isArray(args)) return null;
    // Over the IPC scheme the bridge sends a plain array as a Uint8Array made from it; a posted
    // message carries it as JSON, whose non-negative integers each give their lowest byte.
    if (!this.bytesAsArray) return new Uint8Array(args as number[]);
    return Uint8Array.from(args.filter((v) => Number.isInteger(v) && v >= 0).map((v) => v & 0xff));
  }

  /**
   * Every entry below the folder must be in scope before anything goes: a picked folder reaches
   * its direct entries only. Entries are visited folder before contents, in name order, and
   * removed deepest first.
   */
  private removeTree(shown: string, root: string): void {
    const entries: { resolved: string; isDir: boolean }[] = [];
    const pending: { resolved: string; relative: string }[] = [];
    const children = (folder: string, relative: string) => {
      const names = fs.readdirSync(folder).sort((a, b) => Buffer.compare(Buffer.from(b), Buffer.from(a)));
      for (const name of names)
        pending.push({ resolved: `${folder}/${name}`, relative: relative ? `${relative}/${name}` : name });
    };
    children(root, '');
    while (pending.length > 0) {
      const entry = pending.pop()!;
      if (!this.inScope(entry.resolved))
        throw `forbidden path: ${shown}${shown.endsWith('/') ? '' : '/'}${entry.relative}`;
      const isDir = fs.lstatSync(entry.resolved).isDirectory();
      if (isDir) children(entry.resolved, entry.relative);
      entries.push({ resolved: entry.resolved, isDir });
    }
    for (const entry of entries.reverse()) {
      try {
        if (entry.isDir) fs.rmdirSync(entry.resolved);
        else fs.unlinkSync(entry.resolved);
      } catch (e) {
        if ((e as NodeJS.ErrnoException).code !== 'ENOENT') throw e;
      }
    }
    fs.rmdirSync(root);
  }

  /**
   * The path the system calls get: absolute, its links resolved (the last one only when
   * `followLast`); refused with the text as sent when the scope does not reach it.
   */
  private resolve(path: string, followLast: boolean): string {
    const resolved = resolveLinks(absolutePath(path), followLast);
    if (!this.inScope(resolved)) throw `forbidden path: ${path}`;
    return resolved;
  }

  // Only "/" separates: on this system "F\\x.json" names a sibling of F, so it stays out.
  private inScope(resolved: string): boolean {
    if (this.files.includes(resolved)) return true;
    if (this.trees.some((tree) => resolved === tree || resolved.startsWith(tree === '/' ? '/' : tree + '/')))
      return true;
    for (const folder of this.scope) {
      if (resolved === folder) return true;
      const prefix = folder.endsWith('/') ? folder : folder + '/';
      if (resolved.startsWith(prefix) && !resolved.slice(prefix.length).includes('/')) return true;
    }
    return false;
  }

  // The folder as named and with its links resolved, as the dialog adds it.
  private addToScope(folder: string): void {
    const named = absolutePath(folder);
    for (const form of [named, resolveLinks(named, true)]) {
      if (!this.scope.includes(form)) this.scope.push(form);
    }
  }
}

const NUL_PATH = 'file name contained an unexpected NUL byte';

/** A held command: the test's side (`gate`) and the command's (`waiting`). */
function newGate(): { gate: Gate; waiting: { arrived: () => void; opened: Promise<void> } } {
  let arrived!: () => void;
  let release!: () => void;
  const reached = new Promise<void>((resolve) => (arrived = resolve));
  const opened = new Promise<void>((resolve) => (release = resolve));
  return { gate: { reached, release }, waiting: { arrived, opened } };
}

/** Tells the test the command arrived, then waits for its release. */
async function passGate(held: { arrived: () => void; opened: Promise<void> }): Promise<void> {
  held.arrived();
  await held.opened;
}

function isBytes(value: unknown): boolean {
  return ArrayBuffer.isView(value) || Object.prototype.toString.call(value) === '[object ArrayBuffer]';
}

/** A JSON value as the native argument errors name it. */
function describeJson(value: unknown): string {
  if (value === null) return 'null';
  if (typeof value === 'boolean') return `boolean \`${value}\``;
  if (typeof value === 'number')
    return Number.isInteger(value) ? `integer \`${value}\`` : `floating point \`${value}\``;
  if (typeof value === 'string') return `string ${JSON.stringify(value)}`;
  if (Array.isArray(value)) return 'sequence';
  return 'map';
}

/** The inner text of the options error, or null when the options are absent or well formed. */
function readOptions(options: unknown): { text: string } | null {
  if (options === undefined || options === null) return null;
  if (typeof options !== 'object' || Array.isArray(options)) {
    return { text: `invalid type: ${describeJson(options)}, expected a map` };
  }
  const o = options as Record<string, unknown>;
  // Base directories depend on the user's folders; no test here needs them, so none may pass.
  if (o.baseDir !== undefined && o.baseDir !== null) throw 'fake native: baseDir is not supported';
  const naturalNumber = (v: unknown) => typeof v === 'number' && Number.isInteger(v) && v >= 0;
  if (o.mode !== undefined && o.mode !== null && !naturalNumber(o.mode)) {
    return { text: `invalid type: ${describeJson(o.mode)}, expected u32` };
  }
  for (const flag of ['append', 'create', 'createNew', 'recursive']) {
    const v = o[flag];
    if (v !== undefined && v !== null && typeof v !== 'boolean') {
      return { text: `invalid type: ${describeJson(v)}, expected a boolean` };
    }
  }
  return null;
}

/**
 * What the system calls get: the resolved path with what followed the last named component of
 * the path as sent, since "a.json/" is no file for the system (only slashes: "/"; a "."
 * component among them: "/.").
 */
function systemPath(resolved: string, sent: string): string {
  let mark = '';
  for (let rest = sent; rest !== ''; rest = rest.slice(0, -1)) {
    if (rest.endsWith('/')) mark ||= '/';
    else if (rest === '.' || rest.endsWith('/.')) mark = '/.';
    else break;
  }
  return resolved === '/' ? resolved : resolved + mark;
}

function components(path: string): string[] {
  return path.split('/').filter((part) => part !== '' && part !== '.');
}

/** Absolute against the current folder, without empty or "." components. */
function absolutePath(path: string): string {
  const parts = [...(path.startsWith('/') ? [] : components(process.cwd())), ...components(path)];
  return parts.length === 0 ? '/' : '/' + parts.join('/');
}

/**
 * Resolves links one component at a time, so that a dangling link is judged by where it leads;
 * below an absent or unreadable component nothing more is looked up.
 */
function resolveLinks(absolute: string, followLast: boolean): string {
  if (absolute.includes('\0')) return absolute;
  const pending = components(absolute);
  let out = '';
  let links = 0;
  let lookup = true;
  while (pending.length > 0) {
    const part = pending.shift()!;
    if (part === '..') {
      // Only a link's target brings ".." here.
      if (out !== '') out = out.slice(0, out.lastIndexOf('/'));
      continue;
    }
    const base = out.length;
    out += '/' + part;
    if (!lookup || (pending.length === 0 && !followLast)) continue;
    let target: string;
    try {
      if (!fs.lstatSync(out).isSymbolicLink()) continue;
      target = fs.readlinkSync(out);
    } catch {
      lookup = false;
      continue;
    }
    if (++links > 40) {
      lookup = false;
      continue;
    }
    out = target.startsWith('/') ? '' : out.slice(0, base);
    pending.unshift(...components(target));
  }
  return out === '' ? '/' : out;
}

/**
 * A path argument: a text that begins with a URL scheme of more than one letter must be a file
 * URL and becomes the path it names, percent-escapes decoded but nothing else normalised; any
 * other text is a path. Null when the path has a parent step.
 */
function pathArgument(text: string): string | null {
  const scheme = /^[A-Za-z][A-Za-z0-9+.-]*:/.exec(text);
  if (scheme === null || scheme[0].length <= 2) return hasParentStep(text) ? null : text;
  if (scheme[0].toLowerCase() !== 'file:') throw 'URL is not a valid path';
  let rest = text.slice(5).split(/[?#]/, 1)[0]!;
  if (rest.startsWith('//')) {
    rest = rest.slice(2);
    const slash = rest.indexOf('/');
    const host = slash < 0 ? rest : rest.slice(0, slash);
    if (host !== '' && host.toLowerCase() !== 'localhost') throw 'URL is not a valid path';
    rest = slash < 0 ? '/' : rest.slice(slash);
  }
  let path = new TextDecoder().decode(percentBytes(rest));
  if (!path.startsWith('/')) path = '/' + path;
  if (path.includes('\0')) throw 'URL is not a valid path';
  return hasParentStep(path) ? null : path;
}

/** Percent-escapes become bytes, a "%" that starts none stays as it is. */
function percentBytes(text: string): Uint8Array {
  const bytes: number[] = [];
  for (let i = 0; i < text.length; i++) {
    const escape = text.slice(i + 1, i + 3);
    if (text[i] === '%' && /^[0-9A-Fa-f]{2}$/.test(escape)) {
      bytes.push(parseInt(escape, 16));
      i += 2;
    } else {
      const char = String.fromCodePoint(text.codePointAt(i)!);
      bytes.push(...Buffer.from(char, 'utf8'));
      i += char.length - 1;
    }
  }
  return Uint8Array.from(bytes);
}

/** The header's percent-decoding; null when the bytes it gives are not UTF-8. */
function percentDecode(text: string): string | null {
  try {
    return new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(percentBytes(text));
  } catch {
    return null;
  }
}

/** A fresh folder under the system's temporary folder. */
export function makeTempFolder(prefix = 'orlune-'): string {
  return fs.mkdtempSync(nodePath.join(os.tmpdir(), prefix));
}

export function removeTempFolder(folder: string): void {
  fs.rmSync(folder, { recursive: true, force: true });
}
