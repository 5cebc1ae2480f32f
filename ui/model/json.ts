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

/**
 * The deepest nesting of lists and objects that the reader accepts and the writer writes (a
 * top-level list or object is level 1). A deeper file could not be written back anyway: its
 * indented form grows with the square of the depth. And every walk of the data recurses once
 * per level, so the limit also keeps those walks far from the engine's stack limit.
 */
export const MAX_JSON_DEPTH = 1000;

const tooDeep = `JSON imbriqué sur plus de ${MAX_JSON_DEPTH} niveaux`;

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

/**
 * Parses standard JSON, skipping a leading byte-order mark. Throws a SyntaxError on invalid
 * JSON and on nesting deeper than MAX_JSON_DEPTH. Objects keep their member order (see
 * MEMBER_ORDER).
 */
export function parseJson(text: string): unknown {
  const source = text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
  // The engine's tree is right unless a member name starts with a digit. Such names are
  // parsed with a marker in front, which keeps the engine from moving them; the marker is
  // taken off afterwards and the order recorded. The marked text is valid exactly when the
  // source is, so a failure is reported from the source, with its own positions.
  const marked = markDigitNames(source);
  if (marked === null) {
    const value: unknown = JSON.parse(source);
    // The engine's parser does not recurse, so depth is checked on the tree it built.
    if (
      typeof value === 'object' &&
      value !== null &&
      exceedsDepth(value, MAX_JSON_DEPTH, !prototypeHasEnumerables())
    ) {
      throw new SyntaxError(tooDeep);
    }
    return value;
  }
  let value: unknown;
  try {
    value = JSON.parse(marked);
  } catch {
    return JSON.parse(source) as unknown;
  }
  return unmark(value, MAX_JSON_DEPTH);
}

/**
 * True when the list or object `value` holds more than `room` levels. Recurses at most
 * `room` + 1 deep, whatever the depth of the tree.
 */
function exceedsDepth(value: object, room: number, forIn: boolean): boolean {
  if (room === 0) return true;
  if (Array.isArray(value)) {
    for (let i = 0; i < value.length; i++) {
      const item: unknown = value[i];
      if (typeof item === 'object' && item !== null && exceedsDepth(item, room - 1, forIn)) return true;
    }
    return false;
  }
  const obj = value as Record<string, unknown>;
  if (forIn) {
    // for-in lists the same names as Object.keys here, without building the array.
    for (const key in obj) {
      const member = obj[key];
      if (typeof member === 'object' && member !== null && exceedsDepth(member, room - 1, forIn)) return true;
    }
    return false;
  }
  for (const key of Object.keys(obj)) {
    const member = obj[key];
    if (typeof member === 'object' && member !== null && exceedsDepth(member, room - 1, forIn)) return true;
  }
  return false;
}

/**
 * Prefixed to member names starting with a digit, and to names starting with itself. Inserted
 * as an escape: a control character cannot stand raw in valid JSON, and the text stays in the
 * engine's faster one-byte form.
 */
const MARK = '\\u0001';
const MARK_CODE = 0x01;

/** A quote followed by what may begin a name to be marked. */
const NAME_START = /"(?:[0-9]|\\u003[0-9]|\\u0001)/g;

const isSpace = (c: number): boolean => c === 0x20 || c === 0x0a || c === 0x0d || c === 0x09;

/** The text with the marker inserted into the names to be marked; null if there are none. */
function markDigitNames(text: string): string | null {
  let out = '';
  let copied = 0;
  NAME_START.lastIndex = 0;
  for (let match = NAME_START.exec(text); match !== null; match = NAME_START.exec(text)) {
    const quote = match.index;
    // A quote behind an odd number of backslashes lies inside a text; any other one that is
    // followed by such a character opens a text.
    let backslashes = 0;
    while (text.charCodeAt(quote - 1 - backslashes) === 0x5c) backslashes++;
    if (backslashes % 2 === 1) continue;
    let end = quote + 1;
    for (;;) {
      const c = text.charCodeAt(end);
      if (c === 0x22 || c !== c) break;
      end += c === 0x5c ? 2 : 1;
    }
    NAME_START.lastIndex = end + 1;
    let next = end + 1;
    while (isSpace(text.charCodeAt(next))) next++;
    if (text.charCodeAt(next) !== 0x3a) continue; // a text value, not a member name
    out += text.slice(copied, quote + 1) + MARK;
    copied = quote + 1;
  }
  return copied === 0 ? null : out + text.slice(copied);
}

/**
 * Takes the marker off the names, in place where nothing was marked. `room` is the number of
 * levels still allowed: a deeper tree is refused, as by the plain path.
 */
function unmark(value: unknown, room: number): unknown {
  if (typeof value !== 'object' || value === null) return value;
  if (room === 0) throw new SyntaxError(tooDeep);
  if (Array.isArray(value)) {
    for (let i = 0; i < value.length; i++) {
      const item: unknown = value[i];
      if (typeof item === 'object' && item !== null) value[i] = unmark(item, room - 1);
    }
    return value;
  }
  const obj = value as JsonObject;
  const keys = Object.keys(obj);
  let marked = false;
  for (const key of keys) {
    if (key.charCodeAt(0) === MARK_CODE) marked = true;
    const member = obj[key];
    if (typeof member === 'object' && member !== null) {
      const restored = unmark(member, room - 1);
      if (restored !== member) obj[key] = restored;
    }
  }
  if (!marked) return obj;
  const result: JsonObject = {};
  const names: string[] = [];
  let indexLike = false;
  for (const key of keys) {
    const name = key.charCodeAt(0) === MARK_CODE ? key.slice(1) : key;
    names.push(name);
    if (isIndexLike(name)) indexLike = true;
    setOwn(result, name, obj[key]);
  }
  if (indexLike) result[MEMBER_ORDER] = names;
  return result;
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

// Control characters are exactly what must be escaped.
// eslint-disable-next-line no-control-regex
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
 * that hold undefined or a function are left out (null in a list). Throws a RangeError on
 * nesting deeper than MAX_JSON_DEPTH, which parseJson never returns.
 */
export function stringifyJson(value: unknown): string {
  const writer = new Writer();
  return writer.write(value, 0) ? writer.out : 'null';
}

/** True when something made a member of Object.prototype enumerable (for-in would list it). */
function prototypeHasEnumerables(): boolean {
  for (const _ in Object.prototype) return true;
  return false;
}

/** Appends to one string: far cheaper than joining the pieces of every nested value. */
class Writer {
  out = '';
  private readonly forIn = !prototypeHasEnumerables();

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
    if (depth >= MAX_JSON_DEPTH) throw new RangeError(tooDeep);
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
    if (depth >= MAX_JSON_DEPTH) throw new RangeError(tooDeep);
    const inner = indent(depth + 1);
    let first = true;
    if (obj[MEMBER_ORDER] === undefined && this.forIn) {
      // for-in lists the same names as Object.keys here, without building the array.
      for (const key in obj) if (this.member(key, obj[key], inner, first, depth)) first = false;
    } else {
      const keys = obj[MEMBER_ORDER] === undefined ? Object.keys(obj) : memberOrder(obj);
      for (let i = 0; i < keys.length; i++) {
        const key = keys[i]!;
        if (this.member(key, obj[key], inner, first, depth)) first = false;
      }
    }
    this.out += first ? '{}' : indent(depth) + '}';
  }

  /** Writes one member unless its value is left out; true when written. */
  private member(key: string, value: unknown, inner: string, first: boolean, depth: number): boolean {
    if (value === undefined || typeof value === 'function' || typeof value === 'symbol') return false;
    this.out += (first ? '{' : ',') + inner + quote(key) + ': ';
    this.write(value, depth + 1);
    return true;
  }
}
