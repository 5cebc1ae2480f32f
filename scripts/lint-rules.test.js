// The import-direction and bridge rules of eslint.config.js, checked on snippets placed at
// chosen paths: each case lists every rule it must trip, so a rule that stops firing (a broken
// pattern, a block that overrides another) fails here and a false alarm does too.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { ESLint } from 'eslint';
import tseslint from 'typescript-eslint';

const root = fileURLToPath(new URL('..', import.meta.url));
// The snippets are not on disk, so no type information: only the type-aware rules go dark.
const eslint = new ESLint({ cwd: root, overrideConfig: tseslint.configs.disableTypeChecked });

const DIRECTION = 'no-restricted-imports';
const SYNTAX = 'no-restricted-syntax';
const SHIPPED = '@typescript-eslint/no-restricted-imports';
const PROPERTY = 'no-restricted-properties';
const GLOBAL = 'no-restricted-globals';
// Snippets are fragments: what they import or read need not be used.
const FRAGMENT_NOISE = new Set(['@typescript-eslint/no-unused-vars', '@typescript-eslint/no-unused-expressions']);

const cases = [
  // Upward and sideways imports, in every form that makes a dependency.
  ['ui/editors/a.ts', `import { x } from '../shell';`, [DIRECTION]],
  ['ui/editors/a.ts', `import type { K } from '../shell/keys';`, [DIRECTION]],
  ['ui/editors/a.ts', `export { x } from '../shell/displayText';`, [DIRECTION]],
  ['ui/editors/a.ts', `export * from '../shell';`, [DIRECTION]],
  ['ui/editors/a.ts', `import '../../ui/shell/StrongText';`, [DIRECTION]],
  ['ui/editors/deep/a.ts', `import '../../shell';`, [DIRECTION]],
  ['ui/shared/i18n/a.ts', `import '../../editors';`, [DIRECTION]],
  ['ui/editors/a.ts', `export const m = import('../shell');`, [SYNTAX]],
  ['ui/editors/a.test.ts', `export type M = typeof import('../shell');`, [SYNTAX]],
  ['ui/editors/a.test.ts', `vi.mock('../shell/i18n');`, [SYNTAX]],
  ['ui/editors/a.test.ts', `import '../shell/test-support/renderCounts';`, [DIRECTION]],
  ['ui/store/a.ts', `import '../shared';`, [DIRECTION]],
  ['ui/model/a.ts', `import '../store';`, [DIRECTION]],
  ['ui/native/a.ts', `import '../analytics';`, [DIRECTION]],
  ['ui/analytics/a.ts', `import '../native';`, [DIRECTION]],
  ['ui/analytics/a.test.ts', `import '../../tests/fake-native';`, [DIRECTION]],
  ['tests/fake-native/index.ts', `import '../../ui/store';`, [DIRECTION]],

  // Downward imports, own-folder imports and test support of the same or a lower layer.
  ['ui/shell/a.ts', `import { x } from '../editors';`, []],
  ['ui/editors/a.ts', `import { x } from '../shared';`, []],
  ['ui/editors/a.ts', `import { y } from './windowing';`, []],
  ['ui/shell/i18n/a.ts', `import type { Zone } from '../../model';`, []],
  ['ui/shell/a.ts', `import { x } from '../store/index';`, []],
  ['ui/model/a.ts', `import { track } from '../analytics';`, []],
  ['ui/shell/a.test.tsx', `import { renderCard } from '../editors/test-support';`, []],
  ['ui/shell/a.test.tsx', `import { bigZone } from '../model/fixtures';`, []],
  ['ui/store/a.test.ts', `import { FakeNative } from '../../tests/fake-native';`, []],
  ['tests/fake-native/index.ts', `import { COMMANDS } from '../../ui/native';`, []],
  ['tests/e2e/a.e2e.test.ts', `import { parseJson } from '../../ui/model';`, []],
  ['ui/main.tsx', `import { App } from './shell';\nimport './shell/styles.css';`, []],

  // Shipped code enters another folder by its index and leaves test support alone.
  ['ui/shell/ErrorPanel.tsx', `import { useCardWindow } from '../editors/windowing';`, [SHIPPED]],
  ['ui/editors/a.ts', `import './test-support';`, [SHIPPED]],
  ['ui/store/a.ts', `import '../../tests/fake-native';`, [SHIPPED]],
  ['ui/shell/a.ts', `import '../model/fixtures';`, [SHIPPED]],

  // Files that the layer rules could not place.
  ['ui/helpers/a.ts', `export const a = 1;`, [SYNTAX]],
  ['ui/editors/a/b/c/d/e.ts', `export const a = 1;`, [SYNTAX]],
  ['ui/editors/a/b/c/d.ts', `import '../../../../shell';`, [DIRECTION]],

  // The bridge, outside ui/native.
  ['ui/store/a.ts', `window.__ORLUNE_BRIDGE__?.invoke('x');`, [PROPERTY]],
  ['ui/main.tsx', `globalThis['__ORLUNE_BRIDGE__']?.invoke('x');`, [PROPERTY]],
  ['ui/store/a.ts', `export const { __ORLUNE_BRIDGE__: b } = window;`, [PROPERTY]],
  ['ui/shell/a.ts', `__ORLUNE_BRIDGE__.invoke('x');`, [GLOBAL]],
  ['ui/shell/a.ts', `webkit.messageHandlers.orlune.postMessage('{}');`, [GLOBAL, PROPERTY]],
  ['ui/editors/a.ts', `void fetch('orlune-ipc://localhost/x');`, [SYNTAX]],
  ['ui/editors/a.ts', 'export const f = (c: string) => fetch(`orlune-ipc://localhost/${c}`);', [SYNTAX]],
  ['tests/fake-native/index.ts', `window.__ORLUNE_BRIDGE__?.invoke('x');`, [PROPERTY]],
  ['tests/setup-dom.ts', `window.__ORLUNE_BRIDGE__?.invoke('x');`, [PROPERTY]],
  ['ui/native/index.ts', `window.__ORLUNE_BRIDGE__?.invoke('x');\nvoid fetch('orlune-ipc://localhost/x');`, []],
  ['tests/e2e/a.e2e.test.ts', `window.__ORLUNE_BRIDGE__?.invoke('x');\nwindow.webkit.messageHandlers.orlune;`, []],

  // Hooks.
  [
    'ui/shell/A.tsx',
    `import { useState } from 'react';\nexport function A(p: { on: boolean }) {\n  if (p.on) useState(0);\n  return null;\n}`,
    ['react-hooks/rules-of-hooks'],
  ],
  [
    'ui/shell/A.tsx',
    `import { useEffect } from 'react';\nexport function A(p: { n: number }) {\n  useEffect(() => console.log(p.n), []);\n  return null;\n}`,
    ['react-hooks/exhaustive-deps'],
  ],
  [
    'ui/editors/A.tsx',
    `import { useRef } from 'react';\nexport function A() {\n  const seen = useRef(0);\n  seen.current += 1;\n  return seen.current;\n}`,
    ['react-hooks/refs'],
  ],
  ['ui/shared/A.tsx', `export function A() {\n  return <p>{Date.now()}</p>;\n}`, ['react-hooks/purity']],
  [
    'ui/shell/A.tsx',
    `export function A(p: { f: () => void }) {\n  try {\n    p.f();\n  } finally {\n    p.f();\n  }\n  return <p />;\n}`,
    ['react-hooks/todo'],
  ],
];

test('lint rules trip exactly where they should', async (t) => {
  for (const [filePath, code, expected] of cases) {
    await t.test(`${filePath}: ${code.replace(/\s+/g, ' ').slice(0, 80)}`, async () => {
      const [result] = await eslint.lintText(code, { filePath });
      const fired = [...new Set(result.messages.map((m) => m.ruleId ?? `fatal: ${m.message}`))]
        .filter((rule) => !FRAGMENT_NOISE.has(rule))
        .sort();
      assert.deepEqual(fired, [...expected].sort(), result.messages.map((m) => m.message).join('\n'));
    });
  }
});
