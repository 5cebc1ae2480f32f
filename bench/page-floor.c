/* The floor of floor.c serving a folder instead of its test page: the editor's built page (or any
 * other) in the bare program, with the same window, default web context and custom scheme, so
 * the page's own first frame can be told apart from the editor's native start-up.
 * With PAGE_FLOOR_TITLES=1 every change of the page's title is printed as a line "TITLE <title>":
 * how a page run in it hands figures back (tests/e2e/click-floor.bench.ts).
 * Usage: PAGE_FLOOR_DIR=FOLDER page-floor     (serves bench://app/<path> from FOLDER) */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <stdio.h>
#include <string.h>

static const char *root;

static const char *content_type(const char *path) {
  static const char *const types[][2] = {{".css", "text/css"}, {".js", "text/javascript"},
    {".jpg", "image/jpeg"}, {".png", "image/png"}, {".svg", "image/svg+xml"}, {".json", "application/json"}};
  const char *dot = strrchr(path, '.');
  for (size_t i = 0; dot && i < sizeof types / sizeof types[0]; i++)
    if (strcmp(dot, types[i][0]) == 0) return types[i][1];
  return "text/html";
}

static void scheme_cb(WebKitURISchemeRequest *req, gpointer ud) {
  (void)ud;
  const char *path = webkit_uri_scheme_request_get_path(req);
  if (!path || !*path || strcmp(path, "/") == 0 || strstr(path, "..")) path = "/index.html";
  gchar *file = g_strconcat(root, path, NULL), *data = NULL;
  gsize len = 0;
  if (!g_file_get_contents(file, &data, &len, NULL)) { data = g_strdup(""); len = 0; }
  GInputStream *s = g_memory_input_stream_new_from_data(data, (gssize)len, g_free);
  webkit_uri_scheme_request_finish(req, s, (gint64)len, content_type(file));
  g_object_unref(s);
  g_free(file);
}

static void title_cb(WebKitWebView *view, GParamSpec *p, gpointer ud) {
  (void)p; (void)ud;
  const char *t = webkit_web_view_get_title(view);
  printf("TITLE %s\n", t ? t : "");
  fflush(stdout);
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  root = g_getenv("PAGE_FLOOR_DIR");
  if (!root) { g_printerr("usage: PAGE_FLOOR_DIR=FOLDER page-floor\n"); return 2; }
  GtkWidget *win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(win), 1200, 800);
  gtk_window_set_title(GTK_WINDOW(win), "page-floor");
  g_signal_connect(win, "destroy", G_CALLBACK(gtk_main_quit), NULL);

  WebKitWebContext *ctx = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(ctx, "bench", scheme_cb, NULL, NULL);
  GtkWidget *wv = webkit_web_view_new_with_context(ctx);
  if (g_strcmp0(g_getenv("PAGE_FLOOR_TITLES"), "1") == 0)
    g_signal_connect(wv, "notify::title", G_CALLBACK(title_cb), NULL);
  gtk_container_add(GTK_CONTAINER(win), wv);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(wv), "bench://app/index.html");
  gtk_widget_show_all(win);
  gtk_main();
  return 0;
}
