// Lint for the page, its tests and the build configs. Besides the usual checks it holds the
// page's folders to one import direction and keeps the native bridge inside ui/native.
import js from '@eslint/js';
import { defineConfig } from 'eslint/config';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

// From the top down: a folder may import the folders below it, never one at or above its own
// row. Folders in one row are peers that stay apart. Type-only imports count too, or a cycle
// could hide behind `import type`. ui/main.tsx is above them all.
const LAYERS = [['shell'], ['editors'], ['shared'], ['store'], ['model'], ['native', 'analytics']];

// Folders outside ui/ that rank as a layer: the fake bridge is test support of ui/native.
const RANKED_ELSEWHERE = { native: ['tests/fake-native'] };

// Folder levels below a layer folder that the rules reach; each level needs its own block since
// the relative path to a sibling layer gets one `../` longer. Deeper files are refused outright.
const MAX_DEPTH = 4;

const TEST_FILES = ['**/*.test.ts', '**/*.test.tsx', '**/*.bench.ts', '**/test-support.{ts,tsx}', '**/test-support/**'];

const BRIDGE_MESSAGE = 'Only ui/native talks to the native bridge; go through NativeCommands.';

// Regex sources carry no literal slash: the same source also goes into AST selectors, whose
// regex literal ends at the first one.
const SLASH = '\\x2F';
const pathSource = (path) => path.replace(/[.*+?^${}()|[\]\\]/g, '\\$&').replaceAll('/', SLASH);

const rowOf = (layer) => LAYERS.findIndex((row) => row.includes(layer));
const above = (layer) =>
  LAYERS.slice(0, rowOf(layer) + 1)
    .flat()
    .filter((name) => name !== layer);
const below = (layer) => LAYERS.slice(rowOf(layer) + 1).flat();
const pathsOf = (layers) => layers.flatMap((name) => [`ui/${name}`, ...(RANKED_ELSEWHERE[name] ?? [])]);

// The relative specifiers that reach `targets` (repository paths) from a file `depth` folders
// below `home` (ui/editors, tests/fake-native): the short way and the way round the root.
function reaching(home, depth, targets) {
  const top = home.split('/')[0];
  return targets.flatMap((target) => {
    const viaRoot = '../'.repeat(depth + 2) + target;
    return target.startsWith(`${top}/`) ? ['../'.repeat(depth + 1) + target.slice(top.length + 1), viaRoot] : [viaRoot];
  });
}
const anyOf = (specifiers) => `^(?:${specifiers.map(pathSource).join('|')})`;

// Dependencies that are not import declarations: import(), `typeof import()` and vi.mock().
function otherImportSelectors(source, message) {
  const value = `=/${source}/`;
  return [
    { selector: `ImportExpression[source.value${value}]`, message },
    { selector: `TSImportType[argument.literal.value${value}]`, message },
    { selector: `CallExpression[callee.object.name='vi'][arguments.0.value${value}]`, message },
  ];
}

const bridgeSelectors = [
  // The scheme the bridge's calls travel on.
  { selector: 'Literal[value=/^orlune-ipc:/]', message: BRIDGE_MESSAGE },
  { selector: 'TemplateElement[value.raw=/^orlune-ipc:/]', message: BRIDGE_MESSAGE },
];

function layerBlocks(layer, home, depth) {
  const files = [`${home}/${'*/'.repeat(depth)}*.{ts,tsx}`];
  const blocked = above(layer);
  const direction = `${anyOf(reaching(home, depth, pathsOf(blocked)))}(?:${SLASH}|\\.tsx?$|$)`;
  const directionMessage = `${home} sits below ${blocked.map((name) => `ui/${name}`).join(', ')} and may not import from there.`;
  return [
    {
      files,
      rules: {
        'no-restricted-imports': ['error', { patterns: [{ regex: direction, message: directionMessage }] }],
        'no-restricted-syntax': [
          'error',
          ...otherImportSelectors(direction, directionMessage),
          ...(home === 'ui/native' ? [] : bridgeSelectors),
        ],
      },
    },
    ...(home.startsWith('ui/') ? [shippedBlock(layer, files, depth)] : []),
  ];
}

// Shipped code enters a lower layer through its index (what a layer offers is what it exports),
// and never pulls in test support.
function shippedBlock(layer, files, depth) {
  const patterns = [
    {
      regex: '(?:^|/)test-support(?:/|\\.tsx?$|$)|^(?:\\.\\./)+tests(?:/|$)',
      message: 'Test support is for tests; the shipped page may not import it.',
    },
  ];
  const lower = pathsOf(below(layer));
  if (lower.length) {
    const inside = `${anyOf(reaching(`ui/${layer}`, depth, lower))}${SLASH}(?!index(?:\\.tsx?)?$|.*\\.css$)`;
    patterns.unshift({ regex: inside, message: 'Import another folder through its index.' });
  }
  return { files, ignores: TEST_FILES, rules: { '@typescript-eslint/no-restricted-imports': ['error', { patterns }] } };
}

const depths = [...Array(MAX_DEPTH).keys()];
const unchecked = (message) => ({ 'no-restricted-syntax': ['error', { selector: 'Program', message }] });
const layerConfigs = [
  ...LAYERS.flat().flatMap((layer) => depths.flatMap((depth) => layerBlocks(layer, `ui/${layer}`, depth))),
  ...Object.entries(RANKED_ELSEWHERE).flatMap(([layer, homes]) =>
    homes.flatMap((home) => depths.flatMap((depth) => layerBlocks(layer, home, depth))),
  ),
  // A file the blocks above cannot place would escape them silently.
  {
    files: ['ui/*/**/*.{ts,tsx}'],
    ignores: LAYERS.flat().map((layer) => `ui/${layer}/**`),
    rules: unchecked('A folder of ui/ needs its row in LAYERS (eslint.config.js) before it holds code.'),
  },
  {
    files: [`ui/*/${'*/'.repeat(MAX_DEPTH)}**/*.{ts,tsx}`],
    rules: unchecked(`Nested deeper than the import rules reach (MAX_DEPTH in eslint.config.js).`),
  },
];

export default defineConfig(
  { ignores: ['dist/', 'build*/', 'node_modules/', 'test-results/', 'bench/', 'src/', 'context/', 'fuzz/'] },
  {
    files: ['**/*.{ts,tsx}'],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    languageOptions: {
      parserOptions: {
        projectService: { allowDefaultProject: ['vitest.e2e.config.ts'] },
        tsconfigRootDir: import.meta.dirname,
      },
    },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      // The plugin's recommended set, every rule an error: React's rules for hooks, and the
      // compiler's checks that drawing stays pure (no ref read or written while drawing, no
      // impure call, no change to props, state or module values, no state set in an effect).
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      'react-hooks/refs': 'error',
      'react-hooks/purity': 'error',
      'react-hooks/immutability': 'error',
      'react-hooks/globals': 'error',
      'react-hooks/set-state-in-render': 'error',
      'react-hooks/set-state-in-effect': 'error',
      'react-hooks/static-components': 'error',
      'react-hooks/use-memo': 'error',
      'react-hooks/void-use-memo': 'error',
      'react-hooks/preserve-manual-memoization': 'error',
      'react-hooks/incompatible-library': 'error',
      'react-hooks/error-boundaries': 'error',
      'react-hooks/unsupported-syntax': 'error',
      'react-hooks/config': 'error',
      'react-hooks/gating': 'error',
      // Code the compiler cannot read yet (a `finally`, `??=`) would escape the checks above unseen.
      'react-hooks/todo': 'error',
      // The few type-aware checks worth their cost here: a promise left floating, or passed where
      // a boolean or a void callback is expected, loses a file error without a trace.
      '@typescript-eslint/no-floating-promises': 'error',
      '@typescript-eslint/no-misused-promises': 'error',
      '@typescript-eslint/await-thenable': 'error',
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
      // A binding read by closures before its one assignment (operations wired after the core).
      'prefer-const': ['error', { ignoreReadBeforeAssign: true }],
    },
  },
  // Tests walk hand-made fixtures by key; what they hold is checked by the assertions.
  {
    files: ['**/*.test.{ts,tsx}'],
    rules: { '@typescript-eslint/no-explicit-any': 'off' },
  },
  {
    files: ['ui/**/*.{ts,tsx}', 'tests/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-globals': [
        'error',
        { name: '__ORLUNE_BRIDGE__', message: BRIDGE_MESSAGE },
        { name: 'webkit', message: BRIDGE_MESSAGE },
      ],
      'no-restricted-properties': [
        'error',
        { property: '__ORLUNE_BRIDGE__', message: BRIDGE_MESSAGE },
        { property: 'messageHandlers', message: BRIDGE_MESSAGE },
      ],
      'no-restricted-syntax': ['error', ...bridgeSelectors],
    },
  },
  {
    files: ['ui/native/**/*.{ts,tsx}'],
    rules: { 'no-restricted-globals': 'off', 'no-restricted-properties': 'off', 'no-restricted-syntax': 'off' },
  },
  ...layerConfigs,
  // The end-to-end tests drive the real bridge in the real window: that is what they test.
  {
    files: ['tests/e2e/**/*.ts'],
    rules: { 'no-restricted-globals': 'off', 'no-restricted-properties': 'off', 'no-restricted-syntax': 'off' },
  },
  {
    files: ['*.js', 'scripts/**/*.js'],
    extends: [js.configs.recommended],
    languageOptions: { globals: { URL: 'readonly', console: 'readonly', process: 'readonly' } },
  },
);
