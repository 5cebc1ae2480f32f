/* The least a custom-scheme channel costs in a bare WebKitGTK program: 1,000 sequential small
 * POSTs answered with a short JSON text (the editor's greet, same headers), then 20 rounds of
 * 1 MiB POSTed up and 1 MiB fetched back (the editor's write then read). The page prints its
 * figures (ms) in the window title; the program prints them and quits.
 * Build and run: bench/fetch-floor.sh */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <stdio.h>
#include <string.h>
/* The page warms up with 50 greets, times 1,000 more for a mean per call, then runs 22
   write-then-read rounds and keeps the last 20. The median takes index length>>1 of the sorted
   copy, so with 20 samples it is the 11th smallest. All figures reach the program only through the
   final title. */
static const char *PAGE =
"<!doctype html><html><body><script>"
"(async function(){ const up = new TextEncoder().encode('x'.repeat(1048576)); const T=[], W=[], R=[], G=[];"
" const post = (k, body, h) => fetch('bipc://localhost/' + k, {method:'POST', body, headers: h});"
" for (let i=0;i<50;i++){ const r = await post('g', JSON.stringify({name:'bench'}), {'Content-Type':'application/json','X-A':'1','X-B':'2','X-C':'k'}); await r.text(); }"
" let t0=performance.now(); for (let i=0;i<1000;i++){ const r = await post('g', JSON.stringify({name:'bench'}), {'Content-Type':'application/json','X-A':'1','X-B':'2','X-C':'k'}); JSON.parse(await r.text()); } const gm=(performance.now()-t0)/1000;"
" for (let i=0;i<22;i++){ const a=performance.now(); const r1 = await post('w', up, {'Content-Type':'application/octet-stream'}); await r1.text(); const b=performance.now();"
"   const r2 = await post('r', '{}', {'Content-Type':'application/json'}); const buf = await r2.arrayBuffer(); new TextDecoder().decode(buf); const c=performance.now(); if (i>=2){T.push(c-a);W.push(b-a);R.push(c-b);} }"
" const med=a=>a.slice().sort((x,y)=>x-y)[a.length>>1];"
" document.title='BARE '+JSON.stringify({greet_mean:gm, wr_median:med(T), w:med(W), r:med(R)}); })();"
"</script></body></html>";
/* Filled with 'x' in main before the page loads, so every /r answer is 1 MiB of 'x'. */
static guint8 *BIG; static gsize BIGN = 1048576;
static void finish(WebKitURISchemeRequest *req, const void *data, gsize n, const char *type, gboolean copy){
  /* With copy set, the stream gets its own duplicate and frees it with g_free. Without it, the
     data must outlive the request, as the static page and greet strings do. */
  GInputStream *s = copy ? g_memory_input_stream_new_from_data(g_memdup2(data,n), n, g_free) : g_memory_input_stream_new_from_data(data, n, NULL);
  WebKitURISchemeResponse *resp = webkit_uri_scheme_response_new(s, n);
  SoupMessageHeaders *h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  /* Without this header the fetch from the bapp page could not read bipc answers. */
  soup_message_headers_append(h, "Access-Control-Allow-Origin", "*");
  soup_message_headers_append(h, "Content-Type", type);
  webkit_uri_scheme_response_set_content_type(resp, type);
  webkit_uri_scheme_response_set_http_headers(resp, h);
  webkit_uri_scheme_request_finish_with_response(req, resp);
  g_object_unref(resp); g_object_unref(s);
}
static void app_cb(WebKitURISchemeRequest *req, gpointer ud){ (void)ud; finish(req, PAGE, strlen(PAGE), "text/html", FALSE); }
static void ipc_cb(WebKitURISchemeRequest *req, gpointer ud){
  (void)ud; const char *path = webkit_uri_scheme_request_get_path(req);
  GInputStream *body = webkit_uri_scheme_request_get_http_body(req);
  /* Static, so the 1 MiB plus 4 KiB buffer stays off the stack. It only receives the request body,
     which is then dropped. */
  static guint8 buf[1<<20 | 4096]; gsize got = 0;
  /* Draining the body makes each upload's 1 MiB part of the timed write, even though `got` is not
     used afterwards. */
  if (body) { g_input_stream_read_all(body, buf, sizeof buf, &got, NULL, NULL); g_object_unref(body); }
  /* BIG is duplicated for every read because the stream frees what it is given. Both /g and /w get
     the short greet text. */
  if (strcmp(path, "/r") == 0) finish(req, BIG, BIGN, "application/octet-stream", TRUE);
  else { const char *a = "\"Hello, bench! You have been greeted from native!\""; finish(req, a, strlen(a), "application/json", FALSE); }
}
/* Only the page's final title starts with "BARE ", so the program prints the figures once and
   quits after the run. */
static void title_cb(WebKitWebView *v, GParamSpec *p, gpointer ud){ (void)p;(void)ud; const char *t = webkit_web_view_get_title(v); if (t && strncmp(t,"BARE ",5)==0){ printf("%s\n", t); fflush(stdout); gtk_main_quit(); } }
int main(int argc, char **argv){
  /* BIG is allocated and filled before any request can arrive. */
  gtk_init(&argc, &argv); BIG = g_malloc(BIGN); memset(BIG, 'x', BIGN);
  GtkWidget *win = gtk_window_new(GTK_WINDOW_TOPLEVEL); gtk_window_set_default_size(GTK_WINDOW(win), 1200, 800);
  WebKitWebContext *ctx = webkit_web_context_get_default();
  WebKitSecurityManager *sm = webkit_web_context_get_security_manager(ctx);
  /* Secure and CORS-enabled schemes let the bapp page POST to bipc with fetch. */
  webkit_security_manager_register_uri_scheme_as_secure(sm, "bipc"); webkit_security_manager_register_uri_scheme_as_cors_enabled(sm, "bipc");
  webkit_security_manager_register_uri_scheme_as_secure(sm, "bapp"); webkit_security_manager_register_uri_scheme_as_cors_enabled(sm, "bapp");
  webkit_web_context_register_uri_scheme(ctx, "bapp", app_cb, NULL, NULL);
  webkit_web_context_register_uri_scheme(ctx, "bipc", ipc_cb, NULL, NULL);
  GtkWidget *wv = webkit_web_view_new_with_context(ctx);
  g_signal_connect(wv, "notify::title", G_CALLBACK(title_cb), NULL);
  gtk_container_add(GTK_CONTAINER(win), wv);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(wv), "bapp://localhost/index.html");
  gtk_widget_show_all(win); gtk_main(); return 0;
}
