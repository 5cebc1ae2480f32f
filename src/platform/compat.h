// WebKitGTK / GTK version differences, kept in one place.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace orlune::platform::compat {

// The HTTP method of a custom-scheme request (2.36+); older engines only sent GET.
inline const char* request_method(WebKitURISchemeRequest* request) {
#if WEBKIT_CHECK_VERSION(2, 36, 0)
  const char* m = webkit_uri_scheme_request_get_http_method(request);
  return m ? m : "GET";
#else
  (void)request;
  return "GET";
#endif
}

inline GInputStream* request_body(WebKitURISchemeRequest* request) {
#if WEBKIT_CHECK_VERSION(2, 40, 0)
  return webkit_uri_scheme_request_get_http_body(request);
#else
  (void)request;
  return nullptr;
#endif
}

inline WebKitWebsiteDataManager* persistent_data_manager(const char* data_dir,
                                                         const char* cache_dir) {
  // base-*-directory are deprecated in favour of the 6.0 network session, which the 4.1 API
  // does not have; they are the 4.1 way to keep storage under our own folder.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  return WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER,
                                                  "base-data-directory", data_dir,
                                                  "base-cache-directory", cache_dir, nullptr));
  G_GNUC_END_IGNORE_DEPRECATIONS
}

// Runs `script` in the page's main world, where the page's own listeners live; no result.
inline void run_in_page(WebKitWebView* view, const char* script) {
#if WEBKIT_CHECK_VERSION(2, 40, 0)
  webkit_web_view_evaluate_javascript(view, script, -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
#else
  webkit_web_view_run_javascript(view, script, nullptr, nullptr, nullptr);
#endif
}

}  // namespace orlune::platform::compat
