// A stand-in for the native bridge that works on real folders: the same command keys, argument
// forms, folder scope and failure texts as the native file and dialog services, plus a scripted
// folder dialog and per-call delays and failures, so store tests can exercise real files.
import * as fs from 'node:fs';
import * as os from 'node:os';
import * as nodePath from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';
import { COMMANDS, createNativeCommands, type InvokeOptions, type NativeCommands } from '../../ui/native';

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
  return path.split(/[\\/]/).includes('..');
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
  /** Send file contents as an array of numbers, as the posted-message transport does. */
  bytesAsArray = false;

  private inFlight = 0;
  private readonly scope: string[] = [];
  private readonly dialogAnswers: DialogAnswer[] = [];
  private readonly injections: ActiveInjection[] = [];
  private readonly gates: PendingGate[] = [];

  /** The page-side wrappers, running over this fake bridge. */
  readonly commands: NativeCommands = createNativeCommands((cmd, args, options) =>
    this.invoke(cmd, args, options),
  );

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

  inject(injection: Injection): this {
    this.injections.push({ ...injection, remaining: injection.times ?? Infinity });
    return this;
  }

  /** Hold the next matching call until released, so tests can act while it is in flight. */
  hold(match: { cmd?: CommandName; path?: PathMatch } = {}): Gate {
    let arrived!: () => void;
    let release!: () => void;
    const reached = new Promise<void>((resolve) => (arrived = resolve));
    const opened = new Promise<void>((resolve) => (release = resolve));
    this.gates.push({ ...match, arrived, opened });
    return { reached, release };
  }

  clearCalls(): void {
    this.calls.length = 0;
  }

  async invoke(cmd: string, args?: unknown, options?: InvokeOptions): Promise<unknown> {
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
      if (gateIndex >= 0) {
        const [gate] = this.gates.splice(gateIndex, 1);
        gate!.arrived();
        await gate!.opened;
      }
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

  private run(name: CommandName, args: unknown, options?: InvokeOptions): unknown {
    switch (name) {
      case 'exists': {
        const path = this.resolve('exists', args);
        try {
          fs.statSync(path);
          return true;
        } catch {
          return false;
        }
      }
      case 'read_text_file': {
        const path = this.resolve('read_text_file', args);
        let fd: number;
        try {
          fd = fs.openSync(path, 'r');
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
        this.checkScope(path);
        // Opened (created, truncated) before the body is looked at, as the native side does.
        let fd: number;
        try {
          fd = fs.openSync(path, 'w');
        } catch (e) {
          throw `failed to open file at path: ${path} with error: ${systemErrorText(e)}`;
        }
        try {
          let bytes: Uint8Array;
          if (ArrayBuffer.isView(args)) bytes = new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
          else if (Object.prototype.toString.call(args) === '[object ArrayBuffer]') bytes = new Uint8Array(args as ArrayBuffer);
          else if (Array.isArray(args))
            bytes = Uint8Array.from(args.filter((v) => Number.isInteger(v) && v >= 0).map((v) => v & 0xff));
          else throw 'unexpected invoke body';
          fs.writeSync(fd, bytes);
        } catch (e) {
          if (typeof e === 'string') throw e;
          throw `failed to write bytes to file at path: ${path} with error: ${systemErrorText(e)}`;
        } finally {
          fs.closeSync(fd);
        }
        return null;
      }
      case 'remove': {
        const path = this.resolve('remove', args);
        let stat: fs.Stats;
        try {
          stat = fs.lstatSync(path);
        } catch (e) {
          throw `failed to get metadata of path: ${path} with error: ${systemErrorText(e)}`;
        }
        try {
          if (stat.isDirectory()) fs.rmdirSync(path);
          else fs.unlinkSync(path);
        } catch (e) {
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

  /** JSON path argument: the framework's argument errors, then the scope test. */
  private resolve(command: string, args: unknown): string {
    const path = (args as { path?: unknown } | null | undefined)?.path;
    if (path === undefined) {
      throw `invalid args \`path\` for command \`${command}\`: command ${command} missing required key path`;
    }
    if (typeof path !== 'string') {
      throw `invalid args \`path\` for command \`${command}\`: invalid type: ${typeof path}, expected a string`;
    }
    const resolved = pathArgument(path);
    if (resolved === null) {
      throw `invalid args \`path\` for command \`${command}\`: invalid value: string ${JSON.stringify(path)}, expected Unsafe PathBuf: ${TRAVERSAL}`;
    }
    this.checkScope(resolved);
    return resolved;
  }

  // Absolute, then canonical when it exists (a link inside the folder that leads out is refused).
  // Only "/" separates: on this system "F\\x.json" names a sibling of F, so it stays out.
  private checkScope(path: string): void {
    let resolved = nodePath.resolve(path);
    try {
      resolved = fs.realpathSync(resolved);
    } catch {
      // absent: tested in its absolute form
    }
    for (const folder of this.scope) {
      if (resolved === folder) return;
      const prefix = folder.endsWith('/') ? folder : folder + '/';
      if (resolved.startsWith(prefix) && !resolved.slice(prefix.length).includes('/')) return;
    }
    throw `forbidden path: ${path}`;
  }

  private addToScope(folder: string): void {
    this.scope.push(nodePath.resolve(folder));
    try {
      this.scope.push(fs.realpathSync(folder));
    } catch {
      // a folder that does not exist yet still enters the scope in its given form
    }
  }
}

/**
 * A path argument: a text that reads as a URL with a scheme of more than one letter must be a
 * file URL and becomes the path it names; any other text is a path, null when it has a parent
 * step.
 */
function pathArgument(text: string): string | null {
  let url: URL | null = null;
  try {
    url = new URL(text);
  } catch {
    // not a URL: a plain path
  }
  if (url !== null && url.protocol.length > 2) {
    try {
      return fileURLToPath(url);
    } catch {
      throw 'URL is not a valid path';
    }
  }
  return hasParentStep(text) ? null : text;
}

/** Percent-escapes become bytes, a "%" that starts none stays; null when not UTF-8 then. */
function percentDecode(text: string): string | null {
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
  try {
    return new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(Uint8Array.from(bytes));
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
