// Starts Xvfb on a free display and WebKitWebDriver on a free port for the whole e2e run, and
// stops both afterwards, also when a test fails or the run is interrupted.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync } from 'node:fs';
import { freePort } from './net';
import type { TestProject } from 'vitest/node';

declare module 'vitest' {
  export interface ProvidedContext {
    webdriverUrl: string;
    display: string;
  }
}

const children: ChildProcess[] = [];

function stopAll(): void {
  for (const child of children.splice(0)) {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
  }
}

function freeDisplay(): number {
  for (let n = 99; n < 400; n++) {
    if (!existsSync(`/tmp/.X${n}-lock`) && !existsSync(`/tmp/.X11-unix/X${n}`)) return n;
  }
  throw new Error('no free X display number');
}

async function waitFor(
  what: string,
  ready: () => Promise<boolean> | boolean,
  child: ChildProcess,
  timeoutMs = 20_000,
): Promise<void> {
  const until = Date.now() + timeoutMs;
  while (Date.now() < until) {
    if (child.exitCode !== null) throw new Error(`${what} exited with status ${child.exitCode}`);
    if (await ready()) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`${what} did not start within ${timeoutMs} ms`);
}

function start(command: string, args: string[], env: NodeJS.ProcessEnv): ChildProcess {
  const child = spawn(command, args, { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr?.on('data', (d: Buffer) => {
    stderr = (stderr + d.toString()).slice(-4000);
  });
  child.on('exit', (code) => {
    if (code && code !== 0 && code !== 143) process.stderr.write(`${command} exited ${code}:\n${stderr}\n`);
  });
  children.push(child);
  return child;
}

export default async function setup(project: TestProject): Promise<() => void> {
  const onSignal = (): void => {
    stopAll();
    process.exit(130);
  };
  process.once('SIGINT', onSignal);
  process.once('SIGTERM', onSignal);
  process.once('exit', stopAll);
  try {
    const n = freeDisplay();
    const display = `:${n}`;
    const xvfb = start('Xvfb', [display, '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], process.env);
    await waitFor('Xvfb', () => existsSync(`/tmp/.X11-unix/X${n}`), xvfb);

    const port = await freePort();
    const env: NodeJS.ProcessEnv = { ...process.env, DISPLAY: display, GSETTINGS_BACKEND: 'memory' };
    delete env.WAYLAND_DISPLAY;
    const driver = start('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], env);
    const url = `http://127.0.0.1:${port}`;
    await waitFor(
      'WebKitWebDriver',
      async () => {
        try {
          const res = await fetch(`${url}/status`);
          return res.ok;
        } catch {
          return false;
        }
      },
      driver,
    );

    project.provide('webdriverUrl', url);
    project.provide('display', display);
  } catch (e) {
    stopAll();
    throw e;
  }
  return () => {
    stopAll();
    process.off('SIGINT', onSignal);
    process.off('SIGTERM', onSignal);
  };
}
