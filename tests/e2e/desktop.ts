// Acting on the test display as a person would: xdotool, waiting for something to show, and a
// real XDND drag of files from a small GTK window onto the application's window.
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { inject } from 'vitest';

export function xdotool(...args: string[]): string {
  return execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: inject('display') } })
    .toString()
    .trim();
}

/** Polls `probe` every 100 ms until it gives a value other than undefined. */
export async function until<T>(
  what: string,
  probe: () => Promise<T | undefined> | T | undefined,
  timeoutMs = 15_000,
): Promise<T> {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value !== undefined) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// A drag source: a small GTK window at 1300,100 that offers the URIs of its arguments.
const DRAG_SOURCE_C = `
#include <gtk/gtk.h>
static char **uris;
static void get_data(GtkWidget *w, GdkDragContext *c, GtkSelectionData *d, guint i, guint t, gpointer u) {
  gtk_selection_data_set_uris(d, uris);
}
int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  uris = argv + 1;
  GtkWidget *win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(win), "orlune-drag-source");
  gtk_window_set_default_size(GTK_WINDOW(win), 200, 200);
  gtk_window_move(GTK_WINDOW(win), 1300, 100);
  GtkWidget *box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(box), gtk_label_new("drag me"));
  gtk_container_add(GTK_CONTAINER(win), box);
  GtkTargetEntry target = {"text/uri-list", 0, 0};
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(get_data), NULL);
  gtk_widget_show_all(win);
  gtk_main();
  return 0;
}
`;

/** Compiles the drag source into `dir`; returns the executable's path. */
export function buildDragSource(dir: string): string {
  const source = join(dir, 'drag-source');
  writeFileSync(`${source}.c`, DRAG_SOURCE_C);
  const flags = execFileSync('pkg-config', ['--cflags', '--libs', 'gtk+-3.0']).toString().trim().split(/\s+/);
  execFileSync('cc', ['-o', source, `${source}.c`, ...flags]);
  return source;
}

/**
 * Drags `paths` from the drag source onto the application's window (which sits at 0,0) and
 * releases them there. Returns the drag source's process, for the caller to end.
 */
export async function dragFiles(source: string, paths: string[]): Promise<ChildProcess> {
  const dragger = spawn(
    source,
    paths.map((p) => `file://${p}`),
    {
      env: { ...process.env, DISPLAY: inject('display'), GSETTINGS_BACKEND: 'memory' },
      stdio: 'ignore',
    },
  );
  await until('the drag source', () => {
    try {
      return xdotool('search', '--name', '^orlune-drag-source$') || undefined;
    } catch {
      return undefined;
    }
  });
  await new Promise((r) => setTimeout(r, 300));
  xdotool('mousemove', '1400', '200');
  xdotool('mousedown', '1');
  for (const [x, y] of [
    [1390, 210],
    [1350, 250],
    [1200, 300],
    [900, 400],
    [700, 420],
    [600, 420],
  ]) {
    xdotool('mousemove', String(x), String(y));
    await new Promise((r) => setTimeout(r, 100));
  }
  await new Promise((r) => setTimeout(r, 300));
  xdotool('mouseup', '1');
  return dragger;
}
