/* The bare program: a GTK 3 + WebKitGTK 4.1 window with one 1200 x 800 web view and its page
 * from a custom scheme, what the platform itself costs beside the editor (bench/README.md):
 *   bare echo [--ipc] [--warmup N]   echo.html and a script message handler with reply that
 *       echoes; with --ipc the page times its calls and the program prints "BENCH_IPC {json}"
 *   bare page FOLDER                 FOLDER's page (the editor's built page) with the editor's
 *       rendering settings
 *   bare fetch [--contract DIR] [--page FOLDER] [--warmup N] [--bridge FILE]   the editor's greet
 *       and 1 MiB write-then-read made with fetch to a custom scheme; prints "BARE {json}", quits.
 *       --contract: the headers the editor's page reads and the 1 MiB saved as a save keeps a
 *       file whole, in DIR;
 *       --page: the calls made from FOLDER's page with the editor's rendering settings;
 *       --bridge: the greets made through the editor's bridge script (src/channel/bridge.js) to
 *       a handler that makes the editor's engine calls but none of the channel's logic.
 * Build: bench/build-bare.sh OUTDIR (OUTDIR/bare) */
#define _GNU_SOURCE /* open flags, fsync, setenv under -std=c11 */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include "echo_html.h"

static const char *PAGE_DIR;   /* page mode, fetch --page: the folder served */
static const char *SAVE_DIR;   /* fetch --contract: where the 1 MiB is saved */
static char *PAGE;             /* otherwise the page served */
static gsize PAGE_LEN;
static gboolean FETCH;         /* fetch mode: answers carry CORS headers */
static double greet_us; static int greets;
static double now_us(void){ struct timespec ts; clock_gettime(CLOCK_MONOTONIC,&ts); return ts.tv_sec*1e6+ts.tv_nsec/1e3; }

static void answer(WebKitURISchemeRequest *req, guint8 *data, gsize n, const char *type, GDestroyNotify free_fn){
  GInputStream *s = g_memory_input_stream_new_from_data(data, (gssize)n, free_fn);
  if (!FETCH) { webkit_uri_scheme_request_finish(req, s, (gint64)n, type); g_object_unref(s); return; }
  WebKitURISchemeResponse *resp = webkit_uri_scheme_response_new(s, (gint64)n);
  SoupMessageHeaders *h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(h, "Access-Control-Allow-Origin", "*");
  if (SAVE_DIR) { soup_message_headers_append(h, "Access-Control-Expose-Headers", "X-Status"); soup_message_headers_append(h, "X-Status", "ok"); }
  soup_message_headers_append(h, "Content-Type", type);
  webkit_uri_scheme_response_set_content_type(resp, type);
  webkit_uri_scheme_response_set_http_headers(resp, h);
  webkit_uri_scheme_request_finish_with_response(req, resp);
  g_object_unref(resp); g_object_unref(s);
}

static const char *content_type(const char *path){
  static const char *const types[][2] = {{".css", "text/css"}, {".js", "text/javascript"}, {".jpg", "image/jpeg"},
    {".png", "image/png"}, {".svg", "image/svg+xml"}, {".json", "application/json"}};
  const char *dot = strrchr(path, '.');
  for (size_t i = 0; dot && i < sizeof types / sizeof types[0]; i++) if (strcmp(dot, types[i][0]) == 0) return types[i][1];
  return "text/html";
}

/* bapp://localhost/<path>: the page, or a file of PAGE_DIR. */
static void app_cb(WebKitURISchemeRequest *req, gpointer ud){
  (void)ud;
  if (!PAGE_DIR) { answer(req, (guint8 *)PAGE, PAGE_LEN, "text/html", NULL); return; }
  const char *path = webkit_uri_scheme_request_get_path(req);
  if (!path || !*path || strcmp(path, "/") == 0 || strstr(path, "..")) path = "/index.html";
  gchar *file = g_strconcat(PAGE_DIR, path, NULL), *data = NULL; gsize n = 0;
  if (!g_file_get_contents(file, &data, &n, NULL)) { data = g_strdup(""); n = 0; }
  answer(req, (guint8 *)data, n, content_type(file), g_free); g_free(file);
}


static void add_script(WebKitUserContentManager *ucm, const char *source){
  WebKitUserScript *script = webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
  webkit_user_content_manager_add_script(ucm, script); webkit_user_script_unref(script);
}

/* ---------- echo ---------- */

static gboolean echo_cb(WebKitUserContentManager *m, JSCValue *value, WebKitScriptMessageReply *reply, gpointer ud){
  (void)m; (void)ud;
  char *json = jsc_value_to_json(value, 0);          /* what a native command dispatcher would see */
  JSCValue *r = jsc_value_new_from_json(jsc_value_get_context(value), json ? json : "null");
  webkit_script_message_reply_return_value(reply, r);
  g_object_unref(r); g_free(json);
  return TRUE;
}

static void report_cb(WebKitUserContentManager *m, WebKitJavascriptResult *res, gpointer ud){
  (void)m; (void)ud;
  char *s = jsc_value_to_string(webkit_javascript_result_get_js_value(res));
  printf("BENCH_IPC %s\n", s); fflush(stdout); g_free(s);
}

/* ---------- fetch ---------- */

/* The calls, given `contract` and `warmup`, in both pages; the two %s are one untimed and one
 * timed greet. */
static const char *LOOP =
"(async function(){ const up = new TextEncoder().encode('x'.repeat(1048576)); const T=[], W=[], R=[], G=[];"
" const post = (k, body, h) => fetch('bipc://localhost/' + k, {method:'POST', body, headers: h});"
" const status = (r) => { if (contract && (r.headers.get('X-Status') !== 'ok' || !r.headers.get('Content-Type'))) throw new Error('no status'); return r; };"
" for (let i=0;i<warmup;i++){ %s }"
" let t0=performance.now(); for (let i=0;i<1000;i++){ %s } const gm=(performance.now()-t0)/1000;"
" for (let i=0;i<22;i++){ const a=performance.now(); const r1 = await post('w', up, {'Content-Type':'application/octet-stream'}); await status(r1).text(); const b=performance.now();"
"   const r2 = await post('r', '{}', {'Content-Type':'application/json'}); const buf = await status(r2).arrayBuffer(); new TextDecoder().decode(buf); const c=performance.now(); if (i>=2){T.push(c-a);W.push(b-a);R.push(c-b);} }"
" const med=a=>a.slice().sort((x,y)=>x-y)[a.length>>1];"
" document.title='BARE '+JSON.stringify({greet_mean:gm, wr_median:med(T), w:med(W), r:med(R), warmup}); })()"
".catch((e) => { document.title = 'BARE ' + JSON.stringify({error: String(e)}); });";
static const char *FETCH_GREET[2] = {
  "const r = await post('g', JSON.stringify({name:'bench'}), {'Content-Type':'application/json','X-A':'1','X-B':'2','X-C':'k'}); await status(r).text();",
  "const r = await post('g', JSON.stringify({name:'bench'}), {'Content-Type':'application/json','X-A':'1','X-B':'2','X-C':'k'}); JSON.parse(await status(r).text());"};
static const char *BRIDGE_GREET[2] = {
  "await window.__ORLUNE_BRIDGE__.invoke('greet', {name:'bench'});",
  "const g = await window.__ORLUNE_BRIDGE__.invoke('greet', {name:'bench'}); if (typeof g !== 'string' || g.indexOf('bench') < 0) throw new Error('bad greet reply');"};
static const char *BRIDGE_KEY = "BenchInvokeKey012345";
static guint8 *BIG; static gsize BIGN = 1048576;

/* The editor's answer: its status and headers, from a GBytes stream of known length. */
static void answer_as_editor(WebKitURISchemeRequest *req, const char *text){
  GBytes *bytes = g_bytes_new(text, strlen(text));
  GInputStream *s = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse *resp = webkit_uri_scheme_response_new(s, (gint64)g_bytes_get_size(bytes));
  g_bytes_unref(bytes);
  webkit_uri_scheme_response_set_status(resp, 200, NULL);
  SoupMessageHeaders *h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(h, "Access-Control-Allow-Origin", "*");
  soup_message_headers_append(h, "Access-Control-Expose-Headers", "Orlune-Response-Status");
  soup_message_headers_append(h, "Orlune-Response-Status", "ok");
  soup_message_headers_append(h, "Content-Type", "application/json");
  webkit_uri_scheme_response_set_content_type(resp, "application/json");
  webkit_uri_scheme_response_set_http_headers(resp, h);
  webkit_uri_scheme_request_finish_with_response(req, resp);
  g_object_unref(resp); g_object_unref(s);
}
/* A greet taken as the editor takes a call: the same engine calls, none of the channel's logic. */
static void editor_ipc_cb(WebKitURISchemeRequest *req, gpointer ud){
  (void)ud; double t0 = now_us();
  const char *method = webkit_uri_scheme_request_get_http_method(req);
  gchar *uri = g_strdup(webkit_uri_scheme_request_get_uri(req));
  GPtrArray *copy = g_ptr_array_new_with_free_func(g_free); gsize length = 0; gboolean keyed = FALSE;
  SoupMessageHeaders *h = webkit_uri_scheme_request_get_http_headers(req);
  if (h) {
    SoupMessageHeadersIter it; const char *name, *value; soup_message_headers_iter_init(&it, h);
    while (soup_message_headers_iter_next(&it, &name, &value)) {
      g_ptr_array_add(copy, g_strdup(name)); g_ptr_array_add(copy, g_strdup(value));
      if (g_ascii_strcasecmp(name, "Content-Length") == 0) length = (gsize)g_ascii_strtoull(value, NULL, 10);
      if (g_ascii_strcasecmp(name, "Orlune-Invoke-Key") == 0) keyed = strcmp(value, BRIDGE_KEY) == 0;
    }
  }
  GInputStream *body = strcmp(method ? method : "", "POST") == 0 ? webkit_uri_scheme_request_get_http_body(req) : NULL;
  guint8 *buf = g_malloc(length ? length : 4096); gsize cap = length ? length : 4096, got = 0;
  if (body && G_IS_POLLABLE_INPUT_STREAM(body)) {
    for (;;) {
      if (got == cap) { cap *= 2; buf = g_realloc(buf, cap); }
      gssize n = g_pollable_input_stream_read_nonblocking(G_POLLABLE_INPUT_STREAM(body), buf + got, cap - got, NULL, NULL);
      if (n <= 0) break;
      got += (gsize)n;
    }
  }
  if (body) g_object_unref(body);
  gboolean ours = webkit_uri_scheme_request_get_web_view(req) != NULL;
  answer_as_editor(req, keyed && ours && got > 0 ? "\"Hello, bench! Greetings from the native app!\"" : "\"refused\"");
  g_free(buf); g_ptr_array_unref(copy); g_free(uri);
  greet_us += now_us() - t0; greets++;
}
/* A save that keeps the old file whole: temporary, synced, renamed over the file, folder synced. */
static void save(const guint8 *data, gsize n){
  char tmp[4096], path[4096]; snprintf(tmp, sizeof tmp, "%s/.bench.tmp", SAVE_DIR); snprintf(path, sizeof path, "%s/bench.json", SAVE_DIR);
  int fd = open(tmp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); gsize done = 0;
  while (fd >= 0 && done < n) { ssize_t w = write(fd, data + done, n - done); if (w <= 0) break; done += (gsize)w; }
  if (fd >= 0) { fsync(fd); close(fd); rename(tmp, path); }
  int dir = open(SAVE_DIR, O_RDONLY | O_DIRECTORY | O_CLOEXEC); if (dir >= 0) { fsync(dir); close(dir); }
}
static guint8 *load(gsize *n){
  char path[4096]; snprintf(path, sizeof path, "%s/bench.json", SAVE_DIR); gchar *data = NULL;
  if (!g_file_get_contents(path, &data, n, NULL)) { *n = 0; return (guint8 *)g_strdup(""); }
  return (guint8 *)data;
}
static void ipc_cb(WebKitURISchemeRequest *req, gpointer ud){
  (void)ud; double t0 = now_us(); const char *path = webkit_uri_scheme_request_get_path(req);
  GInputStream *body = webkit_uri_scheme_request_get_http_body(req);
  static guint8 buf[1<<20 | 4096]; gsize got = 0;
  if (body) { g_input_stream_read_all(body, buf, sizeof buf, &got, NULL, NULL); g_object_unref(body); }
  if (strcmp(path, "/r") == 0) {
    if (SAVE_DIR) { gsize n; guint8 *d = load(&n); answer(req, d, n, "application/octet-stream", g_free); }
    else answer(req, g_memdup2(BIG, BIGN), BIGN, "application/octet-stream", g_free);
    return;
  }
  if (strcmp(path, "/w") == 0 && SAVE_DIR) save(buf, got);
  const char *a = "\"Hello, bench! You have been greeted from native!\"";
  answer(req, (guint8 *)a, strlen(a), "application/json", NULL);
  if (strcmp(path, "/g") == 0) { greet_us += now_us() - t0; greets++; }
}
static void title_cb(WebKitWebView *v, GParamSpec *p, gpointer ud){ (void)p;(void)ud; const char *t = webkit_web_view_get_title(v); if (t && strncmp(t,"BARE ",5)==0){ size_t n = strlen(t);
  printf("%.*s,\"native_us\":%.1f}\n", (int)(n - 1), t, greets ? greet_us / greets : 0.0); fflush(stdout); gtk_main_quit(); } }

/* The bridge script with the benchmark's key in place of the editor's, or NULL. */
static gchar *read_bridge(const char *file){
  gchar *source = NULL;
  if (!g_file_get_contents(file, &source, NULL, NULL) || !strstr(source, "__ORLUNE_INVOKE_KEY__")) { g_free(source); return NULL; }
  gchar *key = g_strdup_printf("\"%s\"", BRIDGE_KEY), **halves = g_strsplit(source, "__ORLUNE_INVOKE_KEY__", 2);
  gchar *bridge = g_strjoin(key, halves[0], halves[1], NULL);
  g_strfreev(halves); g_free(source); g_free(key);
  return bridge;
}

static int usage(void){
  fprintf(stderr, "usage: bare echo [--ipc] [--warmup N] | bare page FOLDER\n"
                  "       bare fetch [--contract DIR] [--page FOLDER] [--warmup N] [--bridge FILE]\n");
  return 2;
}

int main(int argc, char **argv){
  const char *mode = argc > 1 ? argv[1] : "";
  int warmup = 50, ipc = 0; const char *bridge_file = NULL;
  for (int i = 2; i < argc; i++) {
    int more = i + 1 < argc;
    if (strcmp(argv[i], "--ipc") == 0) ipc = 1;
    else if (strcmp(argv[i], "--warmup") == 0 && more) warmup = atoi(argv[++i]);
    else if (strcmp(argv[i], "--contract") == 0 && more) SAVE_DIR = argv[++i];
    else if (strcmp(argv[i], "--page") == 0 && more) PAGE_DIR = argv[++i];
    else if (strcmp(argv[i], "--bridge") == 0 && more) bridge_file = argv[++i];
    else if (strcmp(mode, "page") == 0 && !PAGE_DIR) PAGE_DIR = argv[i];
    else return usage();
  }
  FETCH = strcmp(mode, "fetch") == 0;
  if (!FETCH && strcmp(mode, "echo") != 0 && !(strcmp(mode, "page") == 0 && PAGE_DIR)) return usage();
  gchar *bridge = NULL;
  if (bridge_file && !(bridge = read_bridge(bridge_file))) { fprintf(stderr, "bare: no bridge script in %s\n", bridge_file); return 2; }
  /* The editor's rendering settings: what it sets for itself when compositing is off
   * (src/platform/render_env.h), before the display opens, and its web view's policy. */
  if (PAGE_DIR) { setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0); setenv("GDK_GL", "disable", 0); }
  gtk_init(&argc, &argv);
  WebKitSettings *settings = webkit_settings_new();
  if (PAGE_DIR) webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  GtkWidget *win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(win), 1200, 800);
  gtk_window_set_title(GTK_WINDOW(win), "bare");
  g_signal_connect(win, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  WebKitWebContext *ctx = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(ctx, "bapp", app_cb, NULL, NULL);
  WebKitUserContentManager *ucm = webkit_user_content_manager_new();
  const char *uri = "bapp://localhost/index.html";

  if (!FETCH && !PAGE_DIR) {
    PAGE = (char *)echo_html; PAGE_LEN = echo_html_len;
    g_signal_connect(ucm, "script-message-with-reply-received::bench_echo", G_CALLBACK(echo_cb), NULL);
    webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "bench_echo", NULL);
    g_signal_connect(ucm, "script-message-received::bench_report", G_CALLBACK(report_cb), NULL);
    webkit_user_content_manager_register_script_message_handler(ucm, "bench_report");
    if (ipc) uri = g_strdup_printf("bapp://localhost/index.html?ipc&warmup=%d", warmup);
  } else if (FETCH) {
    BIG = g_malloc(BIGN); memset(BIG, 'x', BIGN);
    const char **greet = bridge ? BRIDGE_GREET : FETCH_GREET;
    gchar *calls = g_strdup_printf(LOOP, greet[0], greet[1]);
    gchar *loop = g_strdup_printf("(function(){ const contract = %s, warmup = %d; %s })();", SAVE_DIR ? "true" : "false", warmup, calls);
    PAGE = g_strconcat("<!doctype html><html><body><script>", loop, "</script></body></html>", NULL); PAGE_LEN = strlen(PAGE);
    WebKitSecurityManager *sm = webkit_web_context_get_security_manager(ctx);
    const char *schemes[] = {"bapp", "bipc", bridge ? "orlune-ipc" : NULL};
    for (size_t i = 0; i < G_N_ELEMENTS(schemes) && schemes[i]; i++) {
      webkit_security_manager_register_uri_scheme_as_secure(sm, schemes[i]);
      webkit_security_manager_register_uri_scheme_as_cors_enabled(sm, schemes[i]);
    }
    webkit_web_context_register_uri_scheme(ctx, "bipc", ipc_cb, NULL, NULL);
    if (bridge) { webkit_web_context_register_uri_scheme(ctx, "orlune-ipc", editor_ipc_cb, NULL, NULL); add_script(ucm, bridge); }
    if (PAGE_DIR) {
      gchar *start = g_strdup_printf("window.addEventListener('load', function () { requestAnimationFrame(function () {"
        " requestAnimationFrame(function () { setTimeout(function () { %s }, 300); }); }); });", loop);
      add_script(ucm, start); g_free(start);
    }
  }
  GtkWidget *wv = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", ctx, "user-content-manager", ucm, "settings", settings, NULL));
  if (FETCH) g_signal_connect(wv, "notify::title", G_CALLBACK(title_cb), NULL);
  gtk_container_add(GTK_CONTAINER(win), wv);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(wv), uri);
  gtk_widget_show_all(win);
  gtk_main();
  return 0;
}
