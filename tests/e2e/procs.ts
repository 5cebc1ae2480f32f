// The application's processes as /proc shows them: the UI process that the driver started (found
// by its executable and the fresh HOME its session got), the engine's helper processes below it,
// and their memory.
import { readFileSync, readdirSync, readlinkSync, realpathSync } from 'node:fs';

const pids = (): number[] =>
  readdirSync('/proc')
    .filter((name) => /^\d+$/.test(name))
    .map(Number);

function readProc(pid: number, file: string): string | null {
  try {
    return readFileSync(`/proc/${pid}/${file}`, 'latin1');
  } catch {
    return null; // gone meanwhile, or not ours
  }
}

/** The parent pid, or null once the process is gone (a zombie counts as gone). */
function parentOf(pid: number): number | null {
  const stat = readProc(pid, 'stat');
  if (stat === null) return null;
  // The command name may hold blanks and parentheses: the fields start after the last ")".
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  if (fields[0] === 'Z' || fields[0] === 'X') return null;
  return Number(fields[1]);
}

/** Pid of the live process running `exe` whose environment holds HOME=`home`, or null. */
export function findAppPid(exe: string, home: string): number | null {
  const target = realpathSync(exe);
  for (const pid of pids()) {
    let path: string;
    try {
      path = readlinkSync(`/proc/${pid}/exe`);
    } catch {
      continue;
    }
    if (path !== target || parentOf(pid) === null) continue;
    const environ = readProc(pid, 'environ');
    if (environ?.split('\0').includes(`HOME=${home}`)) return pid;
  }
  return null;
}

/** `root` and every live process below it. */
export function processTree(root: number): number[] {
  const children = new Map<number, number[]>();
  for (const pid of pids()) {
    const parent = parentOf(pid);
    if (parent === null) continue;
    const list = children.get(parent) ?? [];
    list.push(pid);
    children.set(parent, list);
  }
  if (parentOf(root) === null) return [];
  const out: number[] = [];
  const todo = [root];
  while (todo.length > 0) {
    const pid = todo.pop()!;
    out.push(pid);
    todo.push(...(children.get(pid) ?? []));
  }
  return out;
}

export const isAlive = (pid: number): boolean => parentOf(pid) !== null;

export interface TreeMemory {
  /** Proportional set size summed over the processes, in KiB. */
  pssKb: number;
  rssKb: number;
  /** What the processes hold alone (private pages), in KiB. */
  ussKb: number;
  processes: number;
}

/** PSS and RSS of the given processes (those that are gone count nothing). */
export function treeMemory(tree: readonly number[]): TreeMemory {
  const out: TreeMemory = { pssKb: 0, rssKb: 0, ussKb: 0, processes: 0 };
  for (const pid of tree) {
    const rollup = readProc(pid, 'smaps_rollup');
    if (rollup === null) continue;
    const field = (name: string) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(rollup)?.[1] ?? 0);
    out.pssKb += field('Pss');
    out.rssKb += field('Rss');
    out.ussKb += field('Private_Clean') + field('Private_Dirty');
    out.processes++;
  }
  return out;
}

/** Waits until none of `tree` is alive; gives back those still alive after `timeoutMs`. */
export async function waitGone(tree: readonly number[], timeoutMs: number): Promise<number[]> {
  const until = Date.now() + timeoutMs;
  let alive = tree.filter(isAlive);
  while (alive.length > 0 && Date.now() < until) {
    await new Promise((r) => setTimeout(r, 50));
    alive = alive.filter(isAlive);
  }
  return alive;
}
