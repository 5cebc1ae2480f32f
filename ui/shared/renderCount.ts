// Named components report each committed render to a listener that tests and benchmarks set, so
// they can tell what a keystroke drew again without reading React's internals. The report runs
// as a layout effect without dependencies: once per commit in which the component rendered,
// never for a render React threw away. The built page gets an empty function instead.
import { useLayoutEffect } from 'react';

export type RenderListener = (name: string) => void;

let listener: RenderListener | null = null;

/** Sets the one listener (null: none); returns the one it replaced. */
export function listenToRenders(next: RenderListener | null): RenderListener | null {
  const previous = listener;
  listener = next;
  return previous;
}

function useReportedRender(name: string): void {
  useLayoutEffect(() => {
    listener?.(name);
  });
}

function unreported(_name: string): void {}

/** Reports each committed render of the calling component under `name` (development builds only). */
export const useRenderCount: (name: string) => void = import.meta.env.DEV ? useReportedRender : unreported;
