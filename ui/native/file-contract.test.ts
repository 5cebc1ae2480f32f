// The file command table against the test double, through the same wrappers the page uses; the
// same table runs against the real commands in tests/e2e/file-contract.e2e.test.ts.
import { afterEach, beforeEach, describe, it } from 'vitest';
import {
  FILE_CASES,
  answerValue,
  freshPlaces,
  runFileCase,
  type Answer,
  type Call,
  type Places,
} from '../../tests/contract/file-commands';
import { FakeNative, makeTempFolder, removeTempFolder } from '../../tests/fake-native';

let root: string;

beforeEach(() => {
  root = makeTempFolder();
});

afterEach(() => removeTempFolder(root));

function callThrough(fake: FakeNative): (c: Call) => Promise<Answer> {
  const run = (c: Call): Promise<unknown> => {
    switch (c.op) {
      case 'exists':
        return fake.commands.exists(c.path);
      case 'read':
        return fake.commands.readTextFile(c.path);
      case 'write':
        return fake.commands.writeTextFile(c.path, c.text);
      case 'remove':
        return fake.commands.remove(c.path);
      case 'invoke':
        return fake.invoke(
          c.cmd,
          c.body ? new Uint8Array(c.body) : c.args,
          c.headers ? { headers: c.headers } : undefined,
        );
    }
  };
  return (c) =>
    run(c).then(
      (value): Answer => ({ ok: true, value: answerValue(value) }),
      (error: unknown): Answer => ({ ok: false, error: String(error) }),
    );
}

async function pick(fake: FakeNative, at: Places): Promise<void> {
  fake.answerDialog(at.folder);
  await fake.commands.openDialog({ directory: true, multiple: false, title: 't' });
}

describe('file commands of the test double', () => {
  it.each(FILE_CASES.map((c) => [c.name, c] as const))('%s', async (_name, fileCase) => {
    const fake = new FakeNative();
    const at = freshPlaces(root);
    if (fileCase.picked !== false) await pick(fake, at);
    await runFileCase(fileCase, at, callThrough(fake), async (paths) => void fake.drop(...paths));
  });
});
