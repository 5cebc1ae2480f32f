// The bridge script on its own, over a stand-in fetch: the JSON body of a call, with the values
// that the bridge converts on the way (maps, bytes, the conversion hook, a toJSON that gives a
// map) at any depth, and without them.
import { describe, expect, it } from 'vitest';
import { fakeWindow, loadBridge } from './bridge-script';

function bridgeOverFetch(bodies: unknown[]) {
  const win = fakeWindow();
  win.fetch = (_url: string, init: { body: unknown }) => {
    bodies.push(init.body);
    return Promise.resolve(
      new Response('"ok"', { headers: { 'Orlune-Response-Status': 'ok', 'Content-Type': 'application/json' } }),
    );
  };
  return loadBridge(win);
}

function nested(depth: number, leaf: unknown): unknown {
  let v = leaf;
  for (let i = 0; i < depth; i++) v = { n: [v] };
  return v;
}
const nestedText = (depth: number, leaf: string) => '{"n":['.repeat(depth) + leaf + ']}'.repeat(depth);

describe('bridge JSON body', () => {
  it.each([
    {
      name: 'plain values',
      args: { name: 'bench', n: 1, ok: true, list: [1, 'a', null] },
      body: '{"name":"bench","n":1,"ok":true,"list":[1,"a",null]}',
    },
    { name: 'members left out as JSON leaves them out', args: { u: undefined, f() {} }, body: '{}' },
    { name: 'a map as the arguments', args: new Map([['a', 1]]), body: '{"a":1}' },
    {
      name: 'a nested map',
      args: { m: new Map<string, unknown>([['k', new Map([['x', true]])]]) },
      body: '{"m":{"k":{"x":true}}}',
    },
    { name: 'bytes', args: { b: new Uint8Array([1, 2]) }, body: '{"b":[1,2]}' },
    { name: 'a buffer in an array', args: { b: [new Uint8Array([7]).buffer] }, body: '{"b":[[7]]}' },
    { name: 'the conversion hook', args: { h: { __ORLUNE_TO_IPC__: () => 'converted' } }, body: '{"h":"converted"}' },
    { name: 'a toJSON that gives a map', args: { j: { toJSON: () => new Map([['t', 2]]) } }, body: '{"j":{"t":2}}' },
    { name: 'a date', args: { d: new Date(0) }, body: '{"d":"1970-01-01T00:00:00.000Z"}' },
    { name: 'a map 40 levels down', args: nested(40, new Map([['z', 0]])), body: nestedText(40, '{"z":0}') },
    { name: 'plain, 40 levels down', args: nested(40, 'leaf'), body: nestedText(40, '"leaf"') },
  ])('$name', async ({ args, body }) => {
    const bodies: unknown[] = [];
    const bridge = bridgeOverFetch(bodies);
    expect(await bridge.invoke('greet', args)).toBe('ok');
    expect(bodies).toEqual([body]);
  });

  it('rejects a cyclic value and sends nothing', async () => {
    const bodies: unknown[] = [];
    const bridge = bridgeOverFetch(bodies);
    const cyclic: Record<string, unknown> = { a: 1 };
    cyclic.self = cyclic;
    await expect(bridge.invoke('greet', cyclic)).rejects.toThrow(TypeError);
    expect(bodies).toEqual([]);
  });
});
