// The one way this layer hands a handler to GLib, GTK or WebKit. No C++ exception may unwind into
// their C code, so every handler body runs inside `guarded`, which catches at that edge and
// reports; a handler that returns a value states what it returns when its body fails. The raw
// connect calls are poisoned below, so a new handler cannot go around it. Internal to
// src/platform/; plain GObject, so it is tested without a display.
#pragma once

#include <glib-object.h>

#include <exception>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/fatal.h"

namespace orlune::platform {

// How the shell reports a failed handler: the report on standard error, then status 101.
struct EndProcess {
  [[noreturn]] void operator()(const std::string& text) const { fatal(text); }
};

// Runs `body`; when it throws, reports "<where>: <what>" and returns `fallback`.
template <class Report = EndProcess, class R, class F>
R guarded(const char* where, R fallback, F&& body) noexcept {
  try {
    return std::forward<F>(body)();
  } catch (const std::exception& e) {
    Report{}(std::string(where) + ": " + e.what());
  } catch (...) {
    Report{}(std::string(where) + ": unknown exception");
  }
  return fallback;
}

template <class Report = EndProcess, class F>
void guarded(const char* where, F&& body) noexcept {
  guarded<Report>(where, 0, [&] {
    std::forward<F>(body)();
    return 0;
  });
}

namespace detail {

// The parameters and result of a handler (a lambda): the signal's C signature without its
// trailing user data.
template <class F>
struct HandlerSignature : HandlerSignature<decltype(&F::operator())> {};
template <class C, class R, class... A>
struct HandlerSignature<R (C::*)(A...) const> {
  using Result = R;
  using Args = std::tuple<A...>;
};
template <class C, class R, class... A>
struct HandlerSignature<R (C::*)(A...)> : HandlerSignature<R (C::*)(A...) const> {};

template <class R>
using Fallback = std::conditional_t<std::is_void_v<R>, std::tuple<>, R>;

template <class Report, class F, class R, class Args>
struct Handler;

// What the closure carries: the body, where it is, and what it answers when it fails. Freed with
// the closure (the handler disconnected, or its object gone).
template <class Report, class F, class R, class... A>
struct Handler<Report, F, R, std::tuple<A...>> {
  F body;
  const char* where;
  Fallback<R> fallback;

  static R call(A... args, gpointer data) {
    auto* self = static_cast<Handler*>(data);
    if constexpr (std::is_void_v<R>) {
      guarded<Report>(self->where, [&] { self->body(args...); });
    } else {
      return guarded<Report>(self->where, self->fallback, [&] { return self->body(args...); });
    }
  }
  static void destroy(gpointer data, GClosure*) { delete static_cast<Handler*>(data); }
};

template <class Report, class F, class FallbackValue>
GClosure* make_closure(const char* where, FallbackValue fallback, F body) {
  using Signature = HandlerSignature<F>;
  using H = Handler<Report, F, typename Signature::Result, typename Signature::Args>;
  auto* handler = new H{std::move(body), where, Fallback<typename Signature::Result>(fallback)};
  return g_cclosure_new(G_CALLBACK(&H::call), handler, &H::destroy);
}

}  // namespace detail

// A closure over a handler that returns nothing.
template <class Report = EndProcess, class F>
GClosure* guarded_closure(const char* where, F body) {
  static_assert(std::is_void_v<typename detail::HandlerSignature<F>::Result>,
                "a handler that returns a value states what it returns when its body fails");
  return detail::make_closure<Report>(where, std::tuple<>{}, std::move(body));
}

// A closure over a handler that returns a value: `fallback` when its body fails.
template <class Report = EndProcess, class FallbackValue, class F>
GClosure* guarded_closure(const char* where, FallbackValue fallback, F body) {
  static_assert(!std::is_void_v<typename detail::HandlerSignature<F>::Result>,
                "a handler that returns nothing has no fallback");
  return detail::make_closure<Report>(where, std::move(fallback), std::move(body));
}

// Connects `body` to `signal` of `instance` ("name" or "name::detail"). `body` takes the signal's
// parameters, the instance first, without the user data: state goes in its captures.
template <class Report = EndProcess, class Instance, class F>
gulong connect_signal(Instance* instance, const char* signal, const char* where, F body) {
  return g_signal_connect_closure(instance, signal, guarded_closure<Report>(where, std::move(body)),
                                  FALSE);
}

template <class Report = EndProcess, class Instance, class FallbackValue, class F>
gulong connect_signal(Instance* instance, const char* signal, const char* where,
                      FallbackValue fallback, F body) {
  return g_signal_connect_closure(
      instance, signal, guarded_closure<Report>(where, std::move(fallback), std::move(body)),
      FALSE);
}

}  // namespace orlune::platform

// Past this point a handler can only be connected through the helpers above.
#undef g_signal_connect
#undef g_signal_connect_after
#undef g_signal_connect_swapped
#pragma GCC poison g_signal_connect g_signal_connect_after g_signal_connect_swapped
#pragma GCC poison g_signal_connect_data g_signal_connect_object g_cclosure_new g_cclosure_new_swap
