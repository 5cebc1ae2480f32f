// Reading a request body off the engine's stream without holding up the main loop. Internal to
// src/platform/ (it names GIO types), but needs no display: tests feed it their own streams.
#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "channel/wire.h"
#include "core/invocation.h"

namespace orlune::platform {

// Largest read per turn of the loop: small enough that other sources run in between.
inline constexpr std::size_t kBodyChunk = std::size_t{1} << 20;

// Runs `work` on a thread of its own, detached. Throws (std::system_error, std::bad_alloc) only
// when no thread was started: `work` has then not run and never will. Tests pass their own.
using StartThread = std::function<void(std::function<void()> work)>;
void start_detached_thread(std::function<void()> work);

// Reads all of `stream` straight into one buffer that `expected_length` (the request's
// Content-Length, when it gave one) sizes up front: what a pollable stream has ready, up to one
// chunk, at once, the rest with asynchronous reads dispatched on the thread-default main
// context, one chunk per turn. `done` runs once with the bytes or the reason they could not be
// read: before this returns when the body was complete within that first chunk, else from the
// loop. The reader keeps its own reference to the stream. A long body of unknown length is
// joined from its parts on a thread started by `start_thread`, or on the loop when none starts.
void read_body_async(GInputStream* stream, std::optional<std::size_t> expected_length,
                     std::function<void(std::variant<Bytes, std::string>)> done,
                     StartThread start_thread = start_detached_thread);

// The body of a call: a failed read becomes the channel's answer to an unreadable call.
void read_call_body_async(GInputStream* stream, std::optional<std::size_t> expected_length,
                          std::function<void(std::variant<Bytes, channel::HttpAnswer>)> done,
                          StartThread start_thread = start_detached_thread);

// The value of a Content-Length header: digits only, as HTTP has it.
std::optional<std::size_t> parse_content_length(const std::string* value);

}  // namespace orlune::platform
