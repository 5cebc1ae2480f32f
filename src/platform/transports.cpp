// The page's calls: its own files over the app scheme, commands over the IPC scheme and as
// posted messages, their bookkeeping until answered, and the memory they leave behind.
#include <malloc.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <variant>

#include "channel/channel.h"
#include "channel/wire.h"
#include "platform/body_reader.h"
#include "platform/compat.h"
#include "platform/fault_hooks.h"
#include "platform/shell_impl.h"

namespace orlune::platform {
namespace {

constexpr const char* kAppScheme = "orlune";
constexpr const char* kIpcScheme = "orlune-ipc";  // channel::kIpcScheme, as a C string
constexpr const char* kMessageHandler = "orlune";
constexpr guint kQuietMs = 500;
// How a parked call is finished once its page is gone; nobody reads it.
constexpr const char* kPageGone = "the page that made the call is gone";

GBytes* to_gbytes(std::vector<std::uint8_t> data) {
  auto* heap = new std::vector<std::uint8_t>(std::move(data));
  return g_bytes_new_with_free_func(
      heap->data(), heap->size(),
      [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, heap);
}

void finish_request(WebKitURISchemeRequest* request, AssetAnswer answer) {
  const gsize size = answer.body.size();
  GBytes* bytes = to_gbytes(std::move(answer.body));
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), nullptr);
  // Once a header map is set, Content-Type must be in it to be visible to the page.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(response.get(), value.c_str());
    }
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the map
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void Platform::Impl::connect_transports() {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
  for (const char* scheme : {kAppScheme, kIpcScheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
  webkit_web_context_register_uri_scheme(
      context.get(), kAppScheme,
      [](WebKitURISchemeRequest* r, gpointer self) {
        guarded("asset request", [&] { static_cast<Impl*>(self)->on_asset_request(r); });
      },
      this, nullptr);
  webkit_web_context_register_uri_scheme(
      context.get(), kIpcScheme,
      [](WebKitURISchemeRequest* r, gpointer self) {
        guarded("command request", [&] { static_cast<Impl*>(self)->on_ipc_request(r); });
      },
      this, nullptr);

  // Handled whatever happens in the body: no other handler may answer the message.
  connect_signal(content.get(), "script-message-with-reply-received::orlune", "posted message",
                 TRUE,
                 [this](WebKitUserContentManager*, JSCValue* value,
                        WebKitScriptMessageReply* reply) -> gboolean {
                   on_posted_message(value, reply);
                   return TRUE;
                 });
  webkit_user_content_manager_register_script_message_handler_with_reply(content.get(),
                                                                         kMessageHandler, nullptr);
}

// Finished, not just let go: the engine keeps an unfinished request's record (about 10 kB) for
// as long as it lives. The memory freed then goes back as after a burst of answers.
void Platform::Impl::release_page_calls() {
  std::size_t released = requests.page_gone([](GObjectPtr<WebKitURISchemeRequest> request) {
    GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, kPageGone);
    webkit_uri_scheme_request_finish_error(request.get(), err);
    g_error_free(err);
  });
  released += replies.page_gone([](OwnedReply reply) { reply.fail(kPageGone); });
  if (released == 0) return;
  last_answer_us = g_get_monotonic_time();
  schedule_trim();
}

void Platform::Impl::call_answered() {
  last_answer_us = g_get_monotonic_time();
  if (burst.answered(requests.waiting() + replies.waiting())) schedule_trim();
}

void Platform::Impl::schedule_trim() {
  if (trim_scheduled) return;
  trim_scheduled = true;
  // Once no call has been answered for half a second, below the engine's own work: a burst often
  // comes in waves, and the engine lets go of a call's objects only after its answer.
  g_timeout_add_full(
      G_PRIORITY_LOW, kQuietMs,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<Impl*>(data);
        if (g_get_monotonic_time() - self->last_answer_us < gint64{kQuietMs} * 1000) {
          return G_SOURCE_CONTINUE;
        }
        self->trim_scheduled = false;
        malloc_trim(0);
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void Platform::Impl::on_asset_request(WebKitURISchemeRequest* request) {
  AssetAnswer answer = setup.serve_asset(webkit_uri_scheme_request_get_uri(request));
  finish_request(request, std::move(answer));
}

namespace {

void finish_http(WebKitURISchemeRequest* request, channel::HttpAnswer answer) {
  finish_request(request,
                 AssetAnswer{answer.status, std::move(answer.headers), std::move(answer.body)});
}

}  // namespace

void Platform::Impl::on_ipc_request(WebKitURISchemeRequest* request) {
  if (fault_hooks::refused_ipc_request(request)) return;
  channel::HttpRequest http;
  http.method = compat::request_method(request);
  http.url = webkit_uri_scheme_request_get_uri(request);
  if (SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(request)) {
    // Counted first: a call has about ten headers, and growing the list one at a time would
    // move every copied name and value several times over.
    SoupMessageHeadersIter it;
    const char* name = nullptr;
    const char* value = nullptr;
    std::size_t count = 0;
    soup_message_headers_iter_init(&it, h);
    while (soup_message_headers_iter_next(&it, &name, &value)) ++count;
    std::vector<std::pair<std::string, std::string>> fields;
    fields.reserve(count);
    soup_message_headers_iter_init(&it, h);
    while (soup_message_headers_iter_next(&it, &name, &value)) fields.emplace_back(name, value);
    http.headers = Headers(std::move(fields));
  }
  auto owned = GObjectPtr<WebKitURISchemeRequest>::ref(request);
  GInputStream* body = http.method == "POST" ? compat::request_body(request) : nullptr;
  if (!body) {
    on_ipc_call(std::move(owned), std::move(http));
    return;
  }
  // A body beyond one chunk is read in chunks from the loop, so a large write leaves the page and
  // every other call running meanwhile; calls are therefore processed when their body is
  // complete (a small one at once).
  auto stream = fault_hooks::call_body_stream(GObjectPtr<GInputStream>::adopt(body), http);
  const auto length = parse_content_length(http.headers.find("Content-Length"));
  auto pending =
      std::make_shared<std::pair<GObjectPtr<WebKitURISchemeRequest>, channel::HttpRequest>>(
          std::move(owned), std::move(http));
  read_call_body_async(stream.get(), length,
                       [this, pending](std::variant<Bytes, channel::HttpAnswer> read) {
                         guarded("command request", [&] {
                           auto& [req, call] = *pending;
                           if (auto* refusal = std::get_if<channel::HttpAnswer>(&read)) {
                             finish_http(req.get(), std::move(*refusal));
                             return;
                           }
                           call.body = std::move(std::get<Bytes>(read));
                           on_ipc_call(std::move(req), std::move(call));
                         });
                       });
}

void Platform::Impl::on_ipc_call(GObjectPtr<WebKitURISchemeRequest> request,
                                 channel::HttpRequest http) {
  auto parsed = channel::read_ipc_request(std::move(http));
  if (auto* answer = std::get_if<channel::HttpAnswer>(&parsed)) {
    finish_http(request.get(), std::move(*answer));
    return;
  }
  if (!view || webkit_uri_scheme_request_get_web_view(request.get()) != view) {
    finish_http(request.get(), channel::ipc_unreadable("failed to acquire webview reference"));
    return;
  }
  auto& wire = std::get<channel::WireCall>(parsed);
  const std::uint64_t id = requests.open(std::move(request));
  burst.opened();
  IncomingCall call{std::move(wire), setup.window.label, setup.window.label, {}};
  call.page_url = call.wire.origin;
  const bool taken = setup.channel->process(std::move(call), [this, id](Outcome outcome) {
    if (auto req = requests.answer(id))
      finish_http(req->get(), channel::ipc_answer(std::move(outcome)));
    call_answered();
  });
  if (!taken) requests.never_answered(id);
}

void Platform::Impl::on_posted_message(JSCValue* value, WebKitScriptMessageReply* reply) {
  OwnedReply owned(reply, GObjectPtr<JSCContext>::ref(jsc_value_get_context(value)));
  std::string text;
  if (jsc_value_is_string(value)) {
    char* s = jsc_value_to_string(value);
    text = s ? s : "";
    g_free(s);
  }
  auto parsed = channel::read_posted_message(text);
  if (auto* reason = std::get_if<std::string>(&parsed)) {
    owned.send(channel::posted_console_error(*reason));
    return;
  }
  const std::uint64_t id = replies.open(std::move(owned));
  burst.opened();
  IncomingCall call{
      std::move(std::get<channel::WireCall>(parsed)), setup.window.label, setup.window.label, {}};
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  call.page_url = uri ? uri : "";
  call.wire.origin = call.page_url;
  const bool taken = setup.channel->process(std::move(call), [this, id](const Outcome& outcome) {
    if (auto r = replies.answer(id)) r->send(channel::posted_answer(outcome));
    call_answered();
  });
  if (!taken) replies.never_answered(id);
}

}  // namespace orlune::platform
