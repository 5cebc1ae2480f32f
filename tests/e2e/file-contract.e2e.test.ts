// The file command table against the real commands in the window: the calls run in the page
// through the page's own command wrappers (their source, compiled here) or straight through the
// bridge, in one launch whose folder dialog answers the case folder; drops are real drags. The same table runs against
// the test double in ui/native/file-contract.test.ts.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import ts from 'typescript';
import { afterAll, beforeAll, describe, it } from 'vitest';
import { FILE_CASES, FOLDER_NAME, freshPlaces, runFileCase, type Answer, type Call } from '../contract/file-commands';
import { buildDragSource, dragFiles, until } from './desktop';
import { startApp, type AppSession } from './harness';

const WRAPPERS = ts.transpileModule(readFileSync('ui/native/index.ts', 'utf8'), {
  compilerOptions: { module: ts.ModuleKind.CommonJS, target: ts.ScriptTarget.ES2022 },
}).outputText;

const CALL_SCRIPT = `
  const wrappers = (() => {
    const exports = {};
    ${WRAPPERS}
    return exports;
  })();
  const [call, done] = arguments;
  const bridge = (cmd, args, options) => window.__ORLUNE_BRIDGE__.invoke(cmd, args, options);
  const native = wrappers.createNativeCommands(bridge);
  const value = (v) => v instanceof ArrayBuffer ? { bytes: Array.from(new Uint8Array(v)) } : v === undefined ? null : v;
  const run = () => {
    switch (call.op) {
      case 'exists': return native.exists(call.path);
      case 'read': return native.readTextFile(call.path);
      case 'write': return native.writeTextFile(call.path, call.text);
      case 'remove': return native.remove(call.path);
      case 'invoke':
        return bridge(call.cmd, call.body ? new Uint8Array(call.body) : call.args,
          call.headers ? { headers: call.headers } : undefined);
    }
  };
  run().then((v) => done({ ok: true, value: value(v) }), (e) => done({ ok: false, error: String(e) }));
`;

describe('file commands in the window', () => {
  const root = mkdtempSync(join(tmpdir(), 'orlune-e2e-contract-'));
  const tools = mkdtempSync(join(tmpdir(), 'orlune-e2e-contract-tools-'));
  let app: AppSession;
  let picked = false;

  const call = async (c: Call) => (await app.driver.executeAsyncScript(CALL_SCRIPT, c)) as Answer;

  beforeAll(async () => {
    app = await startApp({ env: { ORLUNE_TEST_FOLDER_PICK: join(root, FOLDER_NAME) } });
    await app.waitForPage();
  });

  afterAll(async () => {
    await app?.quit();
    rmSync(root, { recursive: true, force: true });
    rmSync(tools, { recursive: true, force: true });
  });

  // A real drag from another window onto this one; the drop is in once its first path is.
  const drop = async (paths: string[]) => {
    const dragger = await dragFiles(buildDragSource(tools), paths);
    try {
      await until('the drop', async () => ((await call({ op: 'exists', path: paths[0]! })).ok ? true : undefined));
    } finally {
      dragger.kill();
    }
  };

  // The scope only grows within a launch: the cases before any pick come first.
  const ordered = [...FILE_CASES].sort((a, b) => Number(a.picked !== false) - Number(b.picked !== false));
  it.each(ordered.map((c) => [c.name, c] as const))('%s', async (_name, fileCase) => {
    const at = freshPlaces(root);
    if (fileCase.picked !== false && !picked) {
      const answer = await call({
        op: 'invoke',
        cmd: 'plugin:dialog|open',
        args: { options: { directory: true, multiple: false, title: 'Sélectionner un dossier de projet Orlune' } },
      });
      if (!answer.ok || answer.value !== at.folder)
        throw new Error(`the folder pick answered ${JSON.stringify(answer)}`);
      picked = true;
    }
    await runFileCase(fileCase, at, call, drop);
  });
});
