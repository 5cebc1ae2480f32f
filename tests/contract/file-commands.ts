// What the file commands answer, as one table that runs against the test double and against
// the real commands in the window: any answer on which they part is a failure of one of the two
// runs. Every case works in a fresh `root` holding the project folder `folder` (empty), whose
// name carries wildcard characters so that they are seen to match only themselves.
import * as fs from 'node:fs';
import { join } from 'node:path';
import { expect } from 'vitest';

export interface Places {
  /** The folder the dialog answers; the case's calls find it empty unless `setup` fills it. */
  folder: string;
  /** Its parent: everything here but the folder's direct entries is out of reach. */
  root: string;
}

/** A call as the page makes it: through its command wrappers, or straight through the bridge. */
export type Call =
  | { op: 'exists' | 'read' | 'remove'; path: string }
  | { op: 'write'; path: string; text: string }
  | {
      op: 'invoke';
      cmd: string;
      args?: unknown;
      /** Sent as a Uint8Array body instead of `args`. */
      body?: number[];
      headers?: Record<string, string>;
    };

/** How the call settled; raw byte answers appear as `{ bytes }`, no value as null. */
export type Answer = { ok: true; value: unknown } | { ok: false; error: string };

export interface FileCase {
  name: string;
  /** Whether the folder is picked in the dialog before the calls (default true). */
  picked?: boolean;
  setup?: (at: Places) => void;
  /** Paths dropped onto the window after the set-up, before the calls. */
  dropped?: (at: Places) => string[];
  calls: (at: Places) => [Call, Answer][];
  /** What the disk must hold afterwards. */
  after?: (at: Places) => void;
}

export const FOLDER_NAME = 'projet [1]*';

/** Empties `root` and makes the case's folder in it. */
export function freshPlaces(root: string): Places {
  for (const entry of fs.readdirSync(root)) fs.rmSync(join(root, entry), { recursive: true, force: true });
  const folder = join(root, FOLDER_NAME);
  fs.mkdirSync(folder);
  return { folder, root };
}

/** Normalises a settled value for comparison: bytes become `{ bytes }`, undefined becomes null. */
export function answerValue(value: unknown): unknown {
  if (Object.prototype.toString.call(value) === '[object ArrayBuffer]') {
    return { bytes: Array.from(new Uint8Array(value as ArrayBuffer)) };
  }
  if (ArrayBuffer.isView(value)) {
    return { bytes: Array.from(new Uint8Array(value.buffer, value.byteOffset, value.byteLength)) };
  }
  return value === undefined ? null : value;
}

export async function runFileCase(
  fileCase: FileCase,
  at: Places,
  call: (c: Call) => Promise<Answer>,
  drop: (paths: string[]) => Promise<void>,
): Promise<void> {
  fileCase.setup?.(at);
  if (fileCase.dropped) await drop(fileCase.dropped(at));
  const steps = fileCase.calls(at);
  for (const [index, [c, answer]] of steps.entries()) {
    expect(await call(c), `call ${index + 1}: ${JSON.stringify(c)}`).toEqual(answer);
  }
  fileCase.after?.(at);
}

const ok = (value: unknown = null): Answer => ({ ok: true, value });
const fails = (error: string): Answer => ({ ok: false, error });
const forbidden = (path: string) => fails(`forbidden path: ${path}`);

const exists = (path: string): Call => ({ op: 'exists', path });
const read = (path: string): Call => ({ op: 'read', path });
const write = (path: string, text: string): Call => ({ op: 'write', path, text });
const remove = (path: string): Call => ({ op: 'remove', path });
const invoke = (cmd: string, args?: unknown): Call => ({ op: 'invoke', cmd, args });
const writeRaw = (headers: Record<string, string>, body: { bytes?: number[]; json?: unknown }): Call => ({
  op: 'invoke',
  cmd: 'plugin:fs|write_text_file',
  headers,
  ...(body.bytes ? { body: body.bytes } : { args: body.json }),
});

const TRAVERSAL = 'cannot traverse directory, rewrite the path without the use of `../`';
const argsError = (command: string, inner: string) =>
  fails(`invalid args \`path\` for command \`${command}\`: ${inner}`);
const withError = (what: string, path: string, error: string) => fails(`${what}${path} with error: ${error}`);
const NOT_FOUND = 'No such file or directory (os error 2)';
const IS_DIR = 'Is a directory (os error 21)';
const NOT_DIR = 'Not a directory (os error 20)';
const NUL_BYTE = 'file name contained an unexpected NUL byte';

const put = (path: string, content: string | number[] = '{}') =>
  fs.writeFileSync(path, typeof content === 'string' ? content : Buffer.from(content));
const onDisk = (path: string) => (fs.existsSync(path) ? fs.readFileSync(path, 'utf8') : undefined);
const utf8 = (text: string) => Array.from(Buffer.from(text, 'utf8'));

export const FILE_CASES: FileCase[] = [
  // Scope: nothing before a pick, then the folder and its direct entries only.
  {
    name: 'every command refuses every path before a folder is picked',
    picked: false,
    setup: ({ folder }) => put(`${folder}/zones.config.json`),
    calls: ({ folder }) => {
      const path = `${folder}/zones.config.json`;
      return [
        [exists(path), forbidden(path)],
        [read(path), forbidden(path)],
        [write(path, 'x'), forbidden(path)],
        [remove(path), forbidden(path)],
      ];
    },
    after: ({ folder }) => expect(onDisk(`${folder}/zones.config.json`)).toBe('{}'),
  },
  {
    name: 'the picked folder itself and an entry of it are in reach, present or not',
    setup: ({ folder }) => put(`${folder}/zones.config.json`),
    calls: ({ folder }) => [
      [exists(folder), ok(true)],
      [exists(`${folder}/zones.config.json`), ok(true)],
      [exists(`${folder}/absent.json`), ok(false)],
    ],
  },
  {
    name: 'entries of a sub-folder, a look-alike folder, a backslash name and the parent are out of reach',
    setup: ({ folder, root }) => {
      fs.mkdirSync(`${folder}/sub`);
      put(`${folder}/sub/x.json`);
      fs.mkdirSync(`${root}/projet 1x`);
      put(`${root}/projet 1x/zones.config.json`);
      put(`${root}/outside.json`);
    },
    calls: ({ folder, root }) => [
      [exists(`${folder}/sub/x.json`), forbidden(`${folder}/sub/x.json`)],
      [read(`${root}/projet 1x/zones.config.json`), forbidden(`${root}/projet 1x/zones.config.json`)],
      [exists(`${folder}\\zones.config.json`), forbidden(`${folder}\\zones.config.json`)],
      // A backslash is part of a name, so "\..\" is no parent step: just a name beside the folder.
      [exists(`${folder}\\..\\zones.config.json`), forbidden(`${folder}\\..\\zones.config.json`)],
      [read(`${root}/outside.json`), forbidden(`${root}/outside.json`)],
      [write(`${folder}/sub/y.json`, 'x'), forbidden(`${folder}/sub/y.json`)],
      [remove(`${folder}/sub/x.json`), forbidden(`${folder}/sub/x.json`)],
      [exists('zones.config.json'), forbidden('zones.config.json')],
    ],
    after: ({ folder }) => {
      expect(fs.existsSync(`${folder}/sub/y.json`)).toBe(false);
      expect(onDisk(`${folder}/sub/x.json`)).toBe('{}');
    },
  },
  {
    name: 'a link in the folder is judged by where it leads, except by remove, which removes the link',
    setup: ({ folder, root }) => {
      put(`${root}/secret.json`, 'secret');
      fs.symlinkSync(`${root}/secret.json`, `${folder}/lien.json`);
      put(`${folder}/voisin.json`, 'voisin');
      fs.symlinkSync('voisin.json', `${folder}/alias.json`);
    },
    calls: ({ folder }) => [
      [exists(`${folder}/lien.json`), forbidden(`${folder}/lien.json`)],
      [read(`${folder}/lien.json`), forbidden(`${folder}/lien.json`)],
      [write(`${folder}/lien.json`, 'x'), forbidden(`${folder}/lien.json`)],
      [read(`${folder}/alias.json`), ok('voisin')],
      [remove(`${folder}/lien.json`), ok()],
    ],
    after: ({ folder, root }) => {
      expect(fs.existsSync(`${folder}/lien.json`)).toBe(false);
      expect(onDisk(`${root}/secret.json`)).toBe('secret');
    },
  },
  {
    name: 'a dangling link that leads out of the folder is refused, and nothing is made where it leads',
    setup: ({ folder, root }) => fs.symlinkSync(`${root}/nouveau.json`, `${folder}/pendant.json`),
    calls: ({ folder }) => [
      [exists(`${folder}/pendant.json`), forbidden(`${folder}/pendant.json`)],
      [write(`${folder}/pendant.json`, 'x'), forbidden(`${folder}/pendant.json`)],
    ],
    after: ({ root }) => expect(fs.existsSync(`${root}/nouveau.json`)).toBe(false),
  },
  {
    name: 'a ".." component is refused even when the path stays inside the folder',
    setup: ({ folder }) => {
      fs.mkdirSync(`${folder}/sub`);
      put(`${folder}/a.json`);
    },
    calls: ({ folder }) => {
      const path = `${folder}/sub/../a.json`;
      const inner = (text: string) =>
        `invalid value: string ${JSON.stringify(text)}, expected Unsafe PathBuf: ${TRAVERSAL}`;
      // A file URL is not normalised on the way: its ".." stays and is refused.
      const url = `file://${folder.replaceAll(' ', '%20')}/sub/../a.json`;
      return [
        [exists(path), argsError('exists', inner(path))],
        [read(path), argsError('read_text_file', inner(path))],
        [remove(path), argsError('remove', inner(path))],
        [write(path, 'x'), fails(`Unsafe PathBuf: ${TRAVERSAL}`)],
        [exists(url), argsError('exists', inner(url))],
        [write(url, 'x'), fails(`Unsafe PathBuf: ${TRAVERSAL}`)],
      ];
    },
    after: ({ folder }) => expect(onDisk(`${folder}/a.json`)).toBe('{}'),
  },
  {
    name: 'a file URL stands for the path it names; one with a host names none',
    setup: ({ folder }) => put(`${folder}/a b.json`, 'vu'),
    calls: ({ folder, root }) => {
      const url = new URL(`file://${folder}/a b.json`).href;
      return [
        [exists(url), ok(true)],
        [read(url), ok('vu')],
        [write(url, 'écrit'), ok()],
        [read(`${folder}/a b.json`), ok('écrit')],
        [exists(new URL(`file://${root}/x.json`).href), forbidden(`${root}/x.json`)],
        [exists('file://serveur/x.json'), fails('URL is not a valid path')],
      ];
    },
  },

  // Reading.
  {
    name: 'reading drops a byte-order mark and replaces bad bytes, while the raw answer is the bytes unchanged',
    setup: ({ folder }) => put(`${folder}/b.json`, [0xef, 0xbb, 0xbf, 0x22, 0xff, 0x22]),
    calls: ({ folder }) => [
      [read(`${folder}/b.json`), ok('"\ufffd"')],
      [
        invoke('plugin:fs|read_text_file', { path: `${folder}/b.json` }),
        ok({ bytes: [0xef, 0xbb, 0xbf, 0x22, 0xff, 0x22] }),
      ],
    ],
  },
  {
    name: 'reading an absent file or a folder fails with the system error',
    setup: ({ folder }) => fs.mkdirSync(`${folder}/dossier.json`),
    calls: ({ folder }) => [
      [read(`${folder}/absent.json`), withError('failed to open file at path: ', `${folder}/absent.json`, NOT_FOUND)],
      [
        read(`${folder}/dossier.json`),
        withError('failed to read file as text at path: ', `${folder}/dossier.json`, IS_DIR),
      ],
      [read(folder), withError('failed to read file as text at path: ', folder, IS_DIR)],
    ],
  },
  {
    name: 'a slash after a file name is not that file: each command answers what the system does',
    setup: ({ folder }) => put(`${folder}/a.json`, 'A'),
    calls: ({ folder }) => {
      const path = `${folder}/a.json/`;
      return [
        [exists(path), ok(false)],
        [read(path), withError('failed to open file at path: ', path, NOT_DIR)],
        [write(path, 'B'), withError('failed to open file at path: ', path, IS_DIR)],
        [write(`${folder}/a.json/.`, 'B'), withError('failed to open file at path: ', `${folder}/a.json/.`, NOT_DIR)],
        [remove(path), withError('failed to get metadata of path: ', path, NOT_DIR)],
        [exists(`${folder}/a.json`), ok(true)],
      ];
    },
    after: ({ folder }) => {
      expect(onDisk(`${folder}/a.json`)).toBe('A');
      expect(fs.readdirSync(folder)).toEqual(['a.json']);
    },
  },
  {
    name: 'a NUL byte in a path: exists answers false, the others fail without reaching the system',
    calls: ({ folder }) => {
      const path = `${folder}/a\u0000b.json`;
      return [
        [exists(path), ok(false)],
        [read(path), withError('failed to open file at path: ', path, NUL_BYTE)],
        [remove(path), withError('failed to get metadata of path: ', path, NUL_BYTE)],
        [write(path, 'x'), withError('failed to open file at path: ', path, NUL_BYTE)],
      ];
    },
    after: ({ folder }) => expect(fs.readdirSync(folder)).toEqual([]),
  },

  // Writing.
  {
    name: 'a write makes the file, a second replaces its whole content, and both read back',
    calls: ({ folder }) => {
      const path = `${folder}/Salle à manger #1.json`;
      return [
        [exists(path), ok(false)],
        [write(path, 'un contenu bien plus long que le suivant'), ok()],
        [exists(path), ok(true)],
        [write(path, '{\n  "name": "Séjour 🛋️"\n}'), ok()],
        [read(path), ok('{\n  "name": "Séjour 🛋️"\n}')],
      ];
    },
    after: ({ folder }) => {
      const bytes = fs.readFileSync(`${folder}/Salle à manger #1.json`);
      expect(Array.from(bytes)).toEqual(utf8('{\n  "name": "Séjour 🛋️"\n}'));
      expect(fs.readdirSync(folder)).toEqual(['Salle à manger #1.json']);
    },
  },
  {
    name: 'a file of the longest name the folder takes saves and reads back, with nothing left beside it',
    calls: ({ folder }) => {
      const path = `${folder}/${'é'.repeat(100)}${'z'.repeat(50)}.json`; // 255 bytes
      return [
        [write(path, 'un'), ok()],
        [write(path, 'deux'), ok()],
        [read(path), ok('deux')],
      ];
    },
    after: ({ folder }) => expect(fs.readdirSync(folder)).toEqual([`${'é'.repeat(100)}${'z'.repeat(50)}.json`]),
  },
  {
    name: 'writing over a folder fails on opening it',
    setup: ({ folder }) => fs.mkdirSync(`${folder}/dossier.json`),
    calls: ({ folder }) => [
      [
        write(`${folder}/dossier.json`, '{}'),
        withError('failed to open file at path: ', `${folder}/dossier.json`, IS_DIR),
      ],
    ],
  },
  {
    name: 'a raw write needs a path header that decodes to UTF-8 and a body of bytes, checked before the file is touched',
    setup: ({ folder }) => put(`${folder}/n.json`, 'avant'),
    calls: ({ folder, root }) => [
      [writeRaw({}, { bytes: [104] }), fails('missing file path')],
      [writeRaw({ path: '%E9' }, { bytes: [104] }), fails('path is not a valid UTF-8')],
      [
        writeRaw({ path: encodeURIComponent(`${folder}/n.json`) }, { json: { text: 'x' } }),
        fails('unexpected invoke body'),
      ],
      // The body is judged before the scope.
      [
        writeRaw({ path: encodeURIComponent(`${root}/n.json`) }, { json: { text: 'x' } }),
        fails('unexpected invoke body'),
      ],
    ],
    after: ({ folder }) => expect(onDisk(`${folder}/n.json`)).toBe('avant'),
  },
  {
    name: 'a raw write takes a plain path header, a "%" that starts no escape, a file URL, and a plain array as byte values',
    calls: ({ folder }) => [
      [writeRaw({ path: `${folder}/100%.json` }, { bytes: [104] }), ok()],
      [writeRaw({ path: encodeURIComponent(new URL(`file://${folder}/url.json`).href) }, { bytes: [117] }), ok()],
      // Over the IPC scheme a plain array travels as the bytes of a Uint8Array made from it.
      [writeRaw({ path: encodeURIComponent(`${folder}/tableau.json`) }, { json: [104, 'x', -1, 361, 1.5] }), ok()],
    ],
    after: ({ folder }) => {
      expect(onDisk(`${folder}/100%.json`)).toBe('h');
      expect(onDisk(`${folder}/url.json`)).toBe('u');
      expect(Array.from(fs.readFileSync(`${folder}/tableau.json`))).toEqual([104, 0, 255, 105, 1]);
    },
  },

  // Removing.
  {
    name: 'remove takes a file, then reports it missing; exists then answers false',
    setup: ({ folder }) => put(`${folder}/x.json`),
    calls: ({ folder }) => [
      [remove(`${folder}/x.json`), ok()],
      [exists(`${folder}/x.json`), ok(false)],
      [remove(`${folder}/x.json`), withError('failed to get metadata of path: ', `${folder}/x.json`, NOT_FOUND)],
    ],
    after: ({ folder }) => expect(fs.existsSync(`${folder}/x.json`)).toBe(false),
  },
  {
    name: 'a plain remove takes an empty folder and refuses one that holds something',
    setup: ({ folder }) => {
      fs.mkdirSync(`${folder}/vide`);
      fs.mkdirSync(`${folder}/plein`);
      put(`${folder}/plein/x.json`);
    },
    calls: ({ folder }) => [
      [remove(`${folder}/vide`), ok()],
      [
        remove(`${folder}/plein`),
        withError('failed to remove path: ', `${folder}/plein`, 'Directory not empty (os error 39)'),
      ],
    ],
    after: ({ folder }) => {
      expect(fs.existsSync(`${folder}/vide`)).toBe(false);
      expect(onDisk(`${folder}/plein/x.json`)).toBe('{}');
    },
  },
  {
    name: 'a recursive remove takes only what the scope reaches, all of it or nothing',
    setup: ({ folder }) => {
      fs.mkdirSync(`${folder}/plein/b`, { recursive: true });
      put(`${folder}/plein/a.json`);
      put(`${folder}/plein/b/c.json`);
      put(`${folder}/seul.json`);
    },
    calls: ({ folder }) => [
      // The picked folder's sub-folders hold nothing the scope reaches: the first entry is refused.
      [
        invoke('plugin:fs|remove', { path: `${folder}/plein`, options: { recursive: true } }),
        forbidden(`${folder}/plein/a.json`),
      ],
      [invoke('plugin:fs|remove', { path: `${folder}/seul.json`, options: { recursive: true } }), ok()],
    ],
    after: ({ folder }) => {
      expect(onDisk(`${folder}/plein/a.json`)).toBe('{}');
      expect(onDisk(`${folder}/plein/b/c.json`)).toBe('{}');
      expect(fs.existsSync(`${folder}/seul.json`)).toBe(false);
    },
  },
  {
    name: 'a recursive remove of the picked folder takes it with its direct entries',
    setup: ({ folder }) => {
      put(`${folder}/a.json`);
      put(`${folder}/b.json`);
      fs.mkdirSync(`${folder}/vide`);
    },
    calls: ({ folder }) => [[invoke('plugin:fs|remove', { path: folder, options: { recursive: true } }), ok()]],
    after: ({ folder }) => expect(fs.existsSync(folder)).toBe(false),
  },

  {
    name: 'a dropped folder is in reach at every depth, a dropped file alone, so a recursive remove takes the folder whole',
    setup: ({ root }) => {
      fs.mkdirSync(`${root}/depot/a/b`, { recursive: true });
      put(`${root}/depot/a/b/c.json`, 'profond');
      put(`${root}/depot/d.json`);
      put(`${root}/seul.json`, 'seul');
      put(`${root}/voisin.json`);
    },
    dropped: ({ root }) => [`${root}/depot`, `${root}/seul.json`],
    calls: ({ root }) => [
      [read(`${root}/depot/a/b/c.json`), ok('profond')],
      [read(`${root}/seul.json`), ok('seul')],
      [exists(`${root}/voisin.json`), forbidden(`${root}/voisin.json`)],
      [
        remove(`${root}/depot`),
        withError('failed to remove path: ', `${root}/depot`, 'Directory not empty (os error 39)'),
      ],
      [invoke('plugin:fs|remove', { path: `${root}/depot`, options: { recursive: true } }), ok()],
    ],
    after: ({ root }) => {
      expect(fs.existsSync(`${root}/depot`)).toBe(false);
      expect(onDisk(`${root}/voisin.json`)).toBe('{}');
    },
  },

  // Arguments the wrappers never send, as the bridge would carry them.
  {
    name: 'a path argument that is missing, not a text, or sent as bytes is refused by name',
    calls: ({ folder }) => [
      [invoke('plugin:fs|exists', {}), argsError('exists', 'command exists missing required key path')],
      [
        invoke('plugin:fs|read_text_file'),
        argsError('read_text_file', 'command read_text_file missing required key path'),
      ],
      [invoke('plugin:fs|exists', { path: 5 }), argsError('exists', 'invalid type: integer `5`, expected a string')],
      [invoke('plugin:fs|remove', { path: null }), argsError('remove', 'invalid type: null, expected a string')],
      [
        invoke('plugin:fs|exists', { path: [folder] }),
        argsError('exists', 'invalid type: sequence, expected a string'),
      ],
      [
        { op: 'invoke', cmd: 'plugin:fs|exists', body: [1, 2] },
        argsError('exists', 'command exists expected a value for key path but the IPC call used a bytes payload'),
      ],
    ],
  },
  {
    name: 'options of the wrong shape are refused by name; unknown members are ignored',
    setup: ({ folder }) => put(`${folder}/x.json`),
    calls: ({ folder }) => {
      const path = `${folder}/x.json`;
      const optionsError = (command: string, inner: string) =>
        fails(`invalid args \`options\` for command \`${command}\`: ${inner}`);
      return [
        [
          invoke('plugin:fs|exists', { path, options: 5 }),
          optionsError('exists', 'invalid type: integer `5`, expected a map'),
        ],
        [
          invoke('plugin:fs|remove', { path, options: { recursive: 'oui' } }),
          optionsError('remove', 'invalid type: string "oui", expected a boolean'),
        ],
        [invoke('plugin:fs|exists', { path, options: { autre: 1, recursive: null } }), ok(true)],
      ];
    },
    after: ({ folder }) => expect(onDisk(`${folder}/x.json`)).toBe('{}'),
  },
  {
    name: 'a command of the file service that is not granted is refused before the service is reached',
    setup: ({ folder }) => put(`${folder}/a.json`),
    calls: ({ folder }) => [
      [
        invoke('plugin:fs|copy_file', { fromPath: `${folder}/a.json`, toPath: `${folder}/b.json` }),
        fails('Command plugin:fs|copy_file not allowed by ACL'),
      ],
    ],
    after: ({ folder }) => expect(fs.existsSync(`${folder}/b.json`)).toBe(false),
  },
];
