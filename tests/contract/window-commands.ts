// What set_close_guard answers, as one table that runs against the test double
// (ui/native/fake-native.test.ts) and against the real command in the window
// (tests/e2e/close-question.e2e.test.ts). A refusal changes nothing; the table ends disarmed.
import type { Answer } from './file-commands';

export interface GuardCase {
  name: string;
  /** The call's arguments, or its body as raw bytes. */
  args?: unknown;
  bytes?: number[];
  answer: Answer;
  /** Whether the guard is armed afterwards. */
  armedAfter: boolean;
}

const refused = (inner: string): Answer => ({
  ok: false,
  error: `invalid args \`armed\` for command \`set_close_guard\`: ${inner}`,
});
const MISSING = 'command set_close_guard missing required key armed';

export const CLOSE_GUARD_CASES: GuardCase[] = [
  { name: 'arms', args: { armed: true }, answer: { ok: true, value: null }, armedAfter: true },
  { name: 'refuses an empty object', args: {}, answer: refused(MISSING), armedAfter: true },
  { name: 'refuses no arguments', answer: refused(MISSING), armedAfter: true },
  { name: 'refuses another key', args: { Armed: false }, answer: refused(MISSING), armedAfter: true },
  {
    name: 'refuses a string',
    args: { armed: 'false' },
    answer: refused('invalid type: string "false", expected a boolean'),
    armedAfter: true,
  },
  {
    name: 'refuses a number',
    args: { armed: 0 },
    answer: refused('invalid type: integer `0`, expected a boolean'),
    armedAfter: true,
  },
  {
    name: 'refuses null',
    args: { armed: null },
    answer: refused('invalid type: null, expected a boolean'),
    armedAfter: true,
  },
  {
    name: 'refuses an object',
    args: { armed: {} },
    answer: refused('invalid type: map, expected a boolean'),
    armedAfter: true,
  },
  {
    name: 'refuses a bytes body',
    bytes: [0],
    answer: refused('command set_close_guard expected a value for key armed but the IPC call used a bytes payload'),
    armedAfter: true,
  },
  {
    name: 'disarms, other members ignored',
    args: { armed: false, why: 'saved' },
    answer: { ok: true, value: null },
    armedAfter: false,
  },
];
