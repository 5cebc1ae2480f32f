// The test double of the native side, checked on real folders: the store tests rely on it
// behaving like the native file and dialog services.
import * as fs from 'node:fs';
import * as path from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CLOSE_GUARD_CASES } from '../../tests/contract/window-commands';
import { FakeNative, makeTempFolder, removeTempFolder } from '../../tests/fake-native';

let root: string;
let folder: string;
let fake: FakeNative;

beforeEach(() => {
  root = makeTempFolder();
  folder = path.join(root, 'projet');
  fs.mkdirSync(folder);
  fake = new FakeNative();
});

afterEach(() => removeTempFolder(root));

const pick = async (dir = folder) => {
  fake.answerDialog(dir);
  return fake.commands.openDialog({ directory: true, multiple: false, title: 't' });
};

describe('folder scope', () => {
  it('refuses every path before a folder is picked, even for exists', async () => {
    await expect(fake.commands.exists(`${folder}/zones.config.json`)).rejects.toBe(
      `forbidden path: ${folder}/zones.config.json`,
    );
  });

  it('admits the picked folder and its direct entries only', async () => {
    await expect(pick()).resolves.toBe(folder);
    fs.mkdirSync(path.join(folder, 'sub'));
    fs.writeFileSync(path.join(root, 'outside.json'), '{}');
    await expect(fake.commands.exists(`${folder}/zones.config.json`)).resolves.toBe(false);
    await expect(fake.commands.exists(folder)).resolves.toBe(true);
    for (const refused of [
      `${folder}/sub/x.json`,
      `${root}/outside.json`,
      `${folder}\\x.json`, // a sibling of the folder on this system, not an entry of it
    ]) {
      await expect(fake.commands.readTextFile(refused)).rejects.toBe(`forbidden path: ${refused}`);
    }
  });

  it('refuses a link inside the folder that leads out of it', async () => {
    await pick();
    fs.writeFileSync(path.join(root, 'secret.json'), 'x');
    fs.symlinkSync(path.join(root, 'secret.json'), path.join(folder, 'lien.json'));
    await expect(fake.commands.readTextFile(`${folder}/lien.json`)).rejects.toBe(`forbidden path: ${folder}/lien.json`);
  });

  it('keeps earlier folders when another is picked; a cancel adds nothing', async () => {
    const other = path.join(root, 'autre');
    fs.mkdirSync(other);
    await pick();
    fake.answerDialog(null);
    await expect(fake.commands.openDialog({ directory: true })).resolves.toBeNull();
    await expect(fake.commands.exists(`${other}/a.json`)).rejects.toBe(`forbidden path: ${other}/a.json`);
    await pick(other);
    await expect(fake.commands.exists(`${folder}/a.json`)).resolves.toBe(false);
    await expect(fake.commands.exists(`${other}/a.json`)).resolves.toBe(false);
  });

  it.each([
    ['exists', () => fake.commands.exists(`${folder}/../projet/a.json`), 'exists'],
    ['read_text_file', () => fake.commands.readTextFile(`${folder}/../projet/a.json`), 'read_text_file'],
    ['remove', () => fake.commands.remove(`${folder}/../projet/a.json`), 'remove'],
  ])('%s refuses a parent step with the argument error', async (_name, run, command) => {
    await pick();
    await expect(run()).rejects.toBe(
      `invalid args \`path\` for command \`${command}\`: invalid value: string "${folder}/../projet/a.json", ` +
        'expected Unsafe PathBuf: cannot traverse directory, rewrite the path without the use of `../`',
    );
  });

  it('write_text_file refuses a parent step with the header path error', async () => {
    await pick();
    await expect(fake.commands.writeTextFile(`${folder}/../projet/a.json`, '')).rejects.toBe(
      'Unsafe PathBuf: cannot traverse directory, rewrite the path without the use of `../`',
    );
    expect(fs.existsSync(path.join(folder, 'a.json'))).toBe(false);
  });
});

describe('file commands', () => {
  beforeEach(async () => {
    await pick();
  });

  it('writes, replaces and reads back exact bytes', async () => {
    const file = `${folder}/Salon.json`;
    await fake.commands.writeTextFile(file, 'premier contenu plus long');
    await fake.commands.writeTextFile(file, 'vidéo');
    expect(fs.readFileSync(file)).toEqual(Buffer.from('vidéo', 'utf8'));
    await expect(fake.commands.readTextFile(file)).resolves.toBe('vidéo');
    fake.bytesAsArray = true;
    await expect(fake.commands.readTextFile(file)).resolves.toBe('vidéo');
  });

  it('reads a file with a byte-order mark and bad bytes as the page decoder does', async () => {
    fs.writeFileSync(path.join(folder, 'b.json'), Buffer.from([0xef, 0xbb, 0xbf, 0x22, 0xff, 0x22]));
    await expect(fake.commands.readTextFile(`${folder}/b.json`)).resolves.toBe('"\ufffd"');
  });

  it('removes a file, then reports the missing metadata', async () => {
    const file = `${folder}/x.json`;
    fs.writeFileSync(file, '{}');
    await fake.commands.remove(file);
    expect(fs.existsSync(file)).toBe(false);
    await expect(fake.commands.remove(file)).rejects.toBe(
      `failed to get metadata of path: ${file} with error: No such file or directory (os error 2)`,
    );
  });

  it.each([
    [
      'reading a folder',
      () => fake.commands.readTextFile(`${folder}/dossier.json`),
      () => `failed to read file as text at path: ${folder}/dossier.json with error: Is a directory (os error 21)`,
    ],
    [
      'writing over a folder',
      () => fake.commands.writeTextFile(`${folder}/dossier.json`, '{}'),
      () => `failed to open file at path: ${folder}/dossier.json with error: Is a directory (os error 21)`,
    ],
    [
      'removing a folder that is not empty',
      () => fake.commands.remove(`${folder}/dossier.json`),
      () => `failed to remove path: ${folder}/dossier.json with error: Directory not empty (os error 39)`,
    ],
    [
      'reading an absent file',
      () => fake.commands.readTextFile(`${folder}/absent.json`),
      () => `failed to open file at path: ${folder}/absent.json with error: No such file or directory (os error 2)`,
    ],
  ])('%s fails with the system error text', async (_name, run, text) => {
    fs.mkdirSync(path.join(folder, 'dossier.json'));
    fs.writeFileSync(path.join(folder, 'dossier.json', 'inside'), '');
    await expect(run()).rejects.toBe(text());
  });

  it('answers the raw write forms of the bridge', async () => {
    await expect(fake.invoke('plugin:fs|write_text_file', new Uint8Array(), { headers: {} })).rejects.toBe(
      'missing file path',
    );
    await expect(fake.invoke('plugin:fs|write_text_file', new Uint8Array(), { headers: { path: '%E9' } })).rejects.toBe(
      'path is not a valid UTF-8',
    );
    const target = encodeURIComponent(`${folder}/n.json`);
    await expect(fake.invoke('plugin:fs|write_text_file', { text: 'x' }, { headers: { path: target } })).rejects.toBe(
      'unexpected invoke body',
    );
    // The body is judged before the file is opened: a folder in the way goes unnoticed.
    fs.mkdirSync(path.join(folder, 'dossier.json'));
    await expect(
      fake.invoke(
        'plugin:fs|write_text_file',
        { text: 'x' },
        { headers: { path: encodeURIComponent(`${folder}/dossier.json`) } },
      ),
    ).rejects.toBe('unexpected invoke body');
    // A posted message carries a plain array as JSON: only non-negative integers give bytes.
    fake.bytesAsArray = true;
    await fake.invoke('plugin:fs|write_text_file', [104, 'x', -1, 361, 1.5], { headers: { path: target } });
    expect(fs.readFileSync(`${folder}/n.json`, 'latin1')).toBe('hi');
    // Over the IPC scheme it travels as the bytes of a Uint8Array made from it.
    fake.bytesAsArray = false;
    await fake.invoke('plugin:fs|write_text_file', [104, 'x', -1, 361, 1.5], { headers: { path: target } });
    expect(Array.from(fs.readFileSync(`${folder}/n.json`))).toEqual([104, 0, 255, 105, 1]);
    // A "%" that starts no escape is kept as it stands.
    await fake.invoke('plugin:fs|write_text_file', new Uint8Array([104]), { headers: { path: `${folder}/100%.json` } });
    expect(fs.readFileSync(`${folder}/100%.json`, 'latin1')).toBe('h');
  });

  it('takes a file URL as the path it names', async () => {
    fs.writeFileSync(path.join(folder, 'a b.json'), 'vu');
    const url = new URL(`file://${folder}/a b.json`).href;
    await expect(fake.commands.exists(url)).resolves.toBe(true);
    await expect(fake.commands.readTextFile(url)).resolves.toBe('vu');
    await fake.commands.writeTextFile(url, 'écrit');
    expect(fs.readFileSync(path.join(folder, 'a b.json'), 'utf8')).toBe('écrit');
    await expect(fake.commands.exists(`file://${root}/x.json`)).rejects.toBe(`forbidden path: ${root}/x.json`);
    await expect(fake.commands.exists('file://serveur/x.json')).rejects.toBe('URL is not a valid path');
  });
});

describe('scripting', () => {
  beforeEach(async () => {
    await pick();
    fake.clearCalls();
  });

  it('fails matching calls the given number of times, then runs them', async () => {
    fake.inject({ cmd: 'exists', path: /b\.json$/, fail: 'boom', times: 1 });
    await expect(fake.commands.exists(`${folder}/a.json`)).resolves.toBe(false);
    await expect(fake.commands.exists(`${folder}/b.json`)).rejects.toBe('boom');
    await expect(fake.commands.exists(`${folder}/b.json`)).resolves.toBe(false);
    expect(fake.calls.map((c) => c.cmd)).toEqual(['exists', 'exists', 'exists']);
  });

  it('holds a call until released', async () => {
    const gate = fake.hold({ cmd: 'write_text_file' });
    let done = false;
    const write = fake.commands.writeTextFile(`${folder}/h.json`, 'x').then(() => (done = true));
    await gate.reached;
    expect(done).toBe(false);
    expect(fs.existsSync(`${folder}/h.json`)).toBe(false);
    gate.release();
    await write;
    expect(fs.readFileSync(`${folder}/h.json`, 'utf8')).toBe('x');
  });

  it('a rejected dialog answer is the call rejection', async () => {
    fake.answerDialog({ reject: 'dialog failed' });
    await expect(fake.commands.openDialog({ directory: true })).rejects.toBe('dialog failed');
  });
});

describe('window', () => {
  it('closes at once on a request while disarmed, and tells the page instead while armed', async () => {
    const heard = vi.fn();
    fake.window.onCloseRequested(heard);
    await fake.window.setCloseGuard(true);
    expect(fake.requestClose()).toBe(false);
    expect(fake.requestClose()).toBe(false);
    expect(heard).toHaveBeenCalledTimes(2);
    await fake.window.setCloseGuard(false);
    expect(fake.requestClose()).toBe(true);
    expect(heard).toHaveBeenCalledTimes(2);
    expect(fake.windowClosed).toBe(true);
    expect(fake.windowCalls).toEqual([
      { cmd: 'set_close_guard', armed: true },
      { cmd: 'set_close_guard', armed: false },
    ]);
    // The window commands are no file work.
    expect(fake.calls).toEqual([]);
  });

  it('closes on close_window whatever the guard; nothing is answered afterwards', async () => {
    await fake.window.setCloseGuard(true);
    await expect(fake.window.closeWindow()).resolves.toBeUndefined();
    expect(fake.windowClosed).toBe(true);
    await expect(fake.window.setCloseGuard(false)).rejects.toBe('the window is closed');
  });

  it('answers set_close_guard as the native command does, in the order of the shared table', async () => {
    for (const c of CLOSE_GUARD_CASES) {
      const args = c.bytes ? new Uint8Array(c.bytes) : c.args;
      const answer = await fake.invoke('set_close_guard', args).then(
        (value: unknown) => ({ ok: true, value }),
        (error: unknown) => ({ ok: false, error }),
      );
      expect(answer, c.name).toEqual(c.answer);
      expect(fake.closeGuardArmed, c.name).toBe(c.armedAfter);
    }
  });
});
