// Reader and writer of the project files.
//
// Records stay plain objects and arrays. Plain objects list integer-like member names first,
// in numeric order, whatever order they were created in; the files must keep their member
// order, so an object holding such a name carries its real order in an own, enumerable,
// symbol-keyed member (MEMBER_ORDER). Spread and Object.assign copy it, Object.keys and
// JSON.stringify ignore it. Objects without such names need nothing: their insertion order is
// already the file order.
//
// To add or replace a member while keeping the order, use withMember / withMembers rather
// than `{ ...obj, [key]: value }` (which is fine too as long as the key cannot look like an
// integer).

/** Holds the member order of an object whose member names may be reordered by the engine. */
export const MEMBER_ORDER: unique symbol = Symbol('memberOrder');

type JsonObject = Record<string, unknown> & { [MEMBER_ORDER]?: readonly string[] };

const hasOwn = (obj: object, key: string): boolean => Object.prototype.hasOwnProperty.call(obj, key);

/** Names the engine may move ahead of the others (array-index names start with a digit). */
function isIndexLike(key: string): boolean {
  const c = key.charCodeAt(0);
  return c >= 48 && c <= 57;
}

/** Assigns an own data member, "__proto__" included (plain assignment would set the prototype). */
function setOwn(obj: JsonObject, key: string, value: unknown): void {
  if (key === '__proto__') {
    Object.defineProperty(obj, key, { value, writable: true, enumerable: true, configurable: true });
  } else {
    obj[key] = value;
  }
}

/** The member names of an object in the order in which they are written. */
export function memberOrder(obj: object): string[] {
  const order = (obj as JsonObject)[MEMBER_ORDER];
  const keys = Object.keys(obj);
  if (order === undefined) return keys;
  // The usual case: the recorded order holds exactly the present members (its names are
  // unique by construction).
  if (order.length === keys.length && order.every((key) => hasOwn(obj, key))) return order.slice();
  const seen = new Set<string>();
  const result: string[] = [];
  for (const key of order) {
    if (!seen.has(key) && hasOwn(obj, key)) {
      seen.add(key);
      result.push(key);
    }
  }
  for (const key of keys) if (!seen.has(key)) result.push(key);
  return result;
}

/**
 * A copy of the JSON object `obj` in which `key` holds `value`: an existing member keeps its
 * place, a new one goes last. `obj` itself is not changed.
 */
export function withMember<T extends object>(obj: T, key: string, value: unknown): T {
  return withMembers(obj, { [key]: value } as Record<string, unknown>);
}

/**
 * A copy of the JSON object `obj` with every member of `changes` set (shallow merge): members
 * that `obj` has keep their places, the others are added at the end in the order of `changes`.
 */
export function withMembers<T extends object>(obj: T, changes: object): T {
  const copy: JsonObject = { ...(obj as JsonObject) };
  let added: string[] | null = null;
  let needsOrder = (obj as JsonObject)[MEMBER_ORDER] !== undefined;
  const changed = changes as JsonObject;
  for (const key of memberOrder(changes)) {
    if (!hasOwn(copy, key)) {
      (added ??= []).push(key);
      if (isIndexLike(key)) needsOrder = true;
    }
    setOwn(copy, key, changed[key]);
  }
  if (added !== null && needsOrder) copy[MEMBER_ORDER] = [...memberOrder(obj), ...added];
  return copy as T;
}

// ---------------------------------------------------------------------------------------------
// Reading

/** Any text that holds a string (a member name among them) starting with a digit. */
const DIGIT_STRING = /"(?:[0-9]|\\u003[0-9])/;

/**
 * Parses standard JSON, skipping a leading byte-order mark. Throws a SyntaxError on invalid
 * JSON. Objects keep their member order (see MEMBER_ORDER).
 */
export function parseJson(text: string): unknown {
  const source = text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
  // The engine's parser checks the syntax and, for the usual file, already gives the right
  // tree; only a file with integer-like member names goes through our own slower reader.
  const value: unknown = JSON.parse(source);
  if (!DIGIT_STRING.test(source)) return value;
  try {
    if (!holdsIndexLikeName(value)) return value;
    return new OrderedReader(source).read();
  } catch (error) {
    if (error instanceof RangeError) throw new SyntaxError('JSON nested too deeply');
    throw error;
  }
}

function holdsIndexLikeName(value: unknown): boolean {
  if (typeof value !== 'object' || value === null) return false;
  if (Array.isArray(value)) {
    for (const item of value) if (holdsIndexLikeName(item)) return true;
    return false;
  }
  let first = true;
  for (const key in value) {
    // Integer-like names come first in enumeration, so the first name tells.
    if (first && isIndexLike(key)) return true;
    first = false;
    if (holdsIndexLikeName((value as JsonObject)[key])) return true;
  }
  return false;
}

/** Reads text that JSON.parse has accepted, recording member order where the engine loses it. */
class OrderedReader {
  private pos = 0;
  constructor(private readonly text: string) {}

  read(): unknown {
    this.skipSpace();
    const value = this.value();
    this.skipSpace();
    if (this.pos !== this.text.length) this.fail();
    return value;
  }

  private fail(): never {
    throw new SyntaxError(`Unexpected character in JSON at position ${this.pos}`);
  }

  private skipSpace(): void {
    const text = this.text;
    let pos = this.pos;
    for (;;) {
      const c = text.charCodeAt(pos);
      if (c === 0x20 || c === 0x0a || c === 0x0d || c === 0x09) pos++;
      else break;
    }
    this.pos = pos;
  }

  private value(): unknown {
    const text = this.text;
    switch (text.charCodeAt(this.pos)) {
      case 0x7b: return this.object();
      case 0x5b: return this.array();
      case 0x22: return this.string();
      case 0x74: return this.word('true', true);
      case 0x66: return this.word('false', false);
      case 0x6e: return this.word('null', null);
      default: return this.number();
    }
  }

  private word<T>(word: string, value: T): T {
    if (!this.text.startsWith(word, this.pos)) this.fail();
    this.pos += word.length;
    return value;
  }

  private number(): number {
    const text = this.text;
    const start = this.pos;
    let pos = start;
    for (;;) {
      const c = text.charCodeAt(pos);
      // digits, '+', '-', '.', 'e', 'E'
      if ((c >= 0x30 && c <= 0x39) || c === 0x2b || c === 0x2d || c === 0x2e || c === 0x65 || c === 0x45) pos++;
      else break;
    }
    if (pos === start) this.fail();
    this.pos = pos;
    return Number(text.slice(start, pos));
  }

  private string(): string {
    const text = this.text;
    const start = this.pos + 1;
    let pos = start;
    let escaped = false;
    for (;;) {
      const c = text.charCodeAt(pos);
      if (c === 0x22) break;
      if (c === 0x5c) {
        escaped = true;
        pos += 2;
      } else if (c !== c) {
        this.fail();
      } else {
        pos++;
      }
    }
    this.pos = pos + 1;
    return escaped ? (JSON.parse(text.slice(start - 1, pos + 1)) as string) : text.slice(start, pos);
  }

  private array(): unknown[] {
    const result: unknown[] = [];
    this.pos++;
    this.skipSpace();
    if (this.text.charCodeAt(this.pos) === 0x5d) {
      this.pos++;
      return result;
    }
    for (;;) {
      result.push(this.value());
      this.skipSpace();
      const c = this.text.charCodeAt(this.pos++);
      if (c === 0x5d) return result;
      if (c !== 0x2c) this.fail();
      this.skipSpace();
    }
  }

  private object(): JsonObject {
    const result: JsonObject = {};
    const names: string[] = [];
    let indexLike = false;
    this.pos++;
    this.skipSpace();
    if (this.text.charCodeAt(this.pos) === 0x7d) {
      this.pos++;
      return result;
    }
    for (;;) {
      if (this.text.charCodeAt(this.pos) !== 0x22) this.fail();
      const key = this.string();
      this.skipSpace();
      if (this.text.charCodeAt(this.pos++) !== 0x3a) this.fail();
      this.skipSpace();
      const value = this.value();
      names.push(key);
      if (!indexLike && isIndexLike(key)) indexLike = true;
      if (key === '__proto__') setOwn(result, key, value);
      else result[key] = value;
      this.skipSpace();
      const c = this.text.charCodeAt(this.pos++);
      if (c === 0x7d) break;
      if (c !== 0x2c) this.fail();
      this.skipSpace();
    }
    if (indexLike) {
      // A repeated name keeps its first place and takes the last value, as JSON.parse does.
      result[MEMBER_ORDER] = Object.keys(result).length === names.length ? names : [...new Set(names)];
    }
    return result;
  }
}

// ---------------------------------------------------------------------------------------------
// Writing

const INDENTS: string[] = ['\n'];
function indent(depth: number): string {
  let s = INDENTS[depth];
  if (s === undefined) {
    s = '\n' + '  '.repeat(depth);
    INDENTS[depth] = s;
  }
  return s;
}

const NEEDS_ESCAPE = /["\\\u0000-\u001f\ud800-\udfff]/;

function quote(text: string): string {
  // JSON.stringify escapes exactly what the file form requires (and lone surrogates, which
  // could not be stored as UTF-8 otherwise).
  return NEEDS_ESCAPE.test(text) ? JSON.stringify(text) : '"' + text + '"';
}

function formatNumber(n: number): string {
  if (!Number.isFinite(n)) return 'null';
  if (n === 0) return Object.is(n, -0) ? '-0' : '0';
  const text = String(n);
  if (n < 1e21 && n > -1e21) return text;
  // Integers from 1e21 up: the same shortest digits, without an exponent.
  const match = /^(-?)(\d)(?:\.(\d+))?e\+(\d+)$/.exec(text);
  if (match === null) return text;
  const digits = match[2]! + (match[3] ?? '');
  return match[1]! + digits + '0'.repeat(Number(match[4]) - digits.length + 1);
}

/**
 * Writes a value in the file form: two-space indentation, members in their order, no line
 * feed at the end, standard escapes, non-finite numbers as null. Like JSON.stringify, members
 * that hold undefined or a function are left out (null in a list).
 */
export function stringifyJson(value: unknown): string {
  const writer = new Writer();
  return writer.write(value, 0) ? writer.out : 'null';
}

/** Appends to one string: far cheaper than joining the pieces of every nested value. */
class Writer {
  out = '';

  /** False for a value that is not written at all (undefined, a function, a symbol). */
  write(value: unknown, depth: number): boolean {
    switch (typeof value) {
      case 'string':
        this.out += quote(value);
        return true;
      case 'number':
        this.out += formatNumber(value);
        return true;
      case 'boolean':
        this.out += value ? 'true' : 'false';
        return true;
      case 'object':
        if (value === null) this.out += 'null';
        else if (Array.isArray(value)) this.list(value, depth);
        else this.object(value as JsonObject, depth);
        return true;
      case 'bigint':
        throw new TypeError('Do not know how to serialize a BigInt');
      default:
        return false;
    }
  }

  private list(list: readonly unknown[], depth: number): void {
    const length = list.length;
    if (length === 0) {
      this.out += '[]';
      return;
    }
    const inner = indent(depth + 1);
    this.out += '[';
    for (let i = 0; i < length; i++) {
      this.out += i === 0 ? inner : ',' + inner;
      if (!this.write(list[i], depth + 1)) this.out += 'null';
    }
    this.out += indent(depth) + ']';
  }

  private object(obj: JsonObject, depth: number): void {
    const inner = indent(depth + 1);
    const keys = obj[MEMBER_ORDER] === undefined ? Object.keys(obj) : memberOrder(obj);
    let first = true;
    for (let i = 0; i < keys.length; i++) {
      const key = keys[i]!;
      const member = obj[key];
      if (member === undefined || typeof member === 'function' || typeof member === 'symbol') continue;
      this.out += (first ? '{' : ',') + inner + quote(key) + ': ';
      first = false;
      this.write(member, depth + 1);
    }
    this.out += first ? '{}' : indent(depth) + '}';
  }
}
