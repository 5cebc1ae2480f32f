#include "platform/body_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "platform/gobject_ptr.h"

namespace orlune::platform {
namespace {

// First part of a body of unknown length; a body that fills it goes on in chunks of
// kBodyChunk. Calls are mostly small JSON, which then costs one small allocation, also for a
// burst of them.
constexpr std::size_t kFirstPart = std::size_t{4} * 1024;
// Parts of a body of unknown length are joined on the loop up to this size, beyond it on a
// thread of their own (joining 200 MiB takes the loop about a tenth of a second).
constexpr std::size_t kJoinOnLoop = std::size_t{4} * 1024 * 1024;

using Done = std::function<void(std::variant<Bytes, std::string>)>;

struct BodyRead {
  GObjectPtr<GInputStream> stream;
  GMainContext* context = nullptr;  // where `done` runs; one reference held
  // The body so far. Each part is read into up to its capacity and never grows, so nothing
  // read is moved while reading; with an announced length the first part is the whole body.
  std::vector<Bytes> parts;
  std::size_t total = 0;
  std::size_t part_start = 0;  // size of parts.back() before the read in flight
  // Where the read in flight goes once the body so far fills its buffer: whether more comes is
  // found out before more room is made, so a body that ends there (an announced length, an
  // exact chunk) costs no buffer that would stay empty.
  std::array<std::uint8_t, kFirstPart> probe{};
  bool probing = false;
  Done done;
  StartThread start_thread;

  ~BodyRead() {
    if (context) g_main_context_unref(context);
  }
};

Bytes join(std::vector<Bytes>& parts, std::size_t total) {
  Bytes out;
  out.reserve(total);
  for (auto& p : parts) {
    out.insert(out.end(), p.begin(), p.end());
    Bytes().swap(p);  // each part goes as soon as it is copied: the peak stays near one body
  }
  return out;
}

std::variant<Bytes, std::string> join_parts(BodyRead& r) {
  try {
    return join(r.parts, r.total);
  } catch (const std::bad_alloc&) {
    return std::string("out of memory");
  }
}

void finish(std::unique_ptr<BodyRead> r) {
  r->stream.reset();
  auto& parts = r->parts;
  while (!parts.empty() && parts.back().empty()) parts.pop_back();
  if (parts.size() <= 1) {
    Bytes body = parts.empty() ? Bytes{} : std::move(parts.front());
    r->done(std::move(body));
    return;
  }
  if (r->total <= kJoinOnLoop) {
    r->done(join(parts, r->total));
    return;
  }
  // The parts are ours alone: joining them needs no engine object, so it can leave the loop.
  // The answer comes back to the reader's context. The read stays in the slot until the thread
  // runs, so a thread that cannot start leaves it here: it is then joined on the loop, a pause
  // of the loop (a tenth of a second for 200 MiB) rather than a call never answered. The
  // starter is moved out first: once the thread runs, it may free the read that held it.
  const StartThread start = std::move(r->start_thread);
  auto slot = std::make_shared<std::unique_ptr<BodyRead>>(std::move(r));
  try {
    start([slot] {
      struct Joined {
        std::unique_ptr<BodyRead> read;
        std::variant<Bytes, std::string> body;
      };
      auto* joined = new Joined{std::move(*slot), {}};
      joined->body = join_parts(*joined->read);
      GMainContext* ctx = joined->read->context;
      g_main_context_invoke_full(
          ctx, G_PRIORITY_DEFAULT,
          [](gpointer data) -> gboolean {
            auto* j = static_cast<Joined*>(data);
            j->read->done(std::move(j->body));
            return G_SOURCE_REMOVE;
          },
          joined, [](gpointer data) { delete static_cast<Joined*>(data); });
    });
  } catch (const std::exception&) {  // no thread (std::system_error) or no memory for one
    std::unique_ptr<BodyRead> own = std::move(*slot);
    own->done(join_parts(*own));
  }
}

void on_read(GObject* source, GAsyncResult* result, gpointer data);

// More room after the body so far: the first part of a body that outgrows a small call grows
// once to a whole chunk (moving at most kFirstPart bytes), so a body of up to a chunk ends in
// one buffer and is never joined; beyond that, new parts.
void grow(BodyRead& r) {
  auto& parts = r.parts;
  if (parts.size() == 1 && parts[0].capacity() <= kFirstPart) {
    parts[0].reserve(kBodyChunk);
    return;
  }
  Bytes part;
  part.reserve(std::min(kBodyChunk, std::max(kFirstPart, r.total)));
  parts.push_back(std::move(part));
}

// Room for the next read at the end of the body so far; false when memory ran out.
bool make_room(BodyRead& r, std::uint8_t*& target, std::size_t& count) {
  try {
    auto& parts = r.parts;
    if (!parts.empty() && parts.back().size() == parts.back().capacity()) {
      r.probing = true;
      target = r.probe.data();
      count = r.probe.size();
      return true;
    }
    if (parts.empty()) {
      Bytes part;
      part.reserve(kFirstPart);
      parts.push_back(std::move(part));
    }
    Bytes& part = parts.back();
    r.part_start = part.size();
    count = std::min(part.capacity() - part.size(), kBodyChunk);
    part.resize(part.size() + count);  // within capacity: nothing moves
    target = part.data() + r.part_start;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Takes the `n` bytes that the read in flight gave; false when memory ran out.
bool took(BodyRead& r, std::size_t n) {
  if (!r.probing) {
    r.parts.back().resize(r.part_start + n);
    r.total += n;
    return true;
  }
  r.probing = false;
  if (n == 0) return true;
  try {
    grow(r);
    Bytes& part = r.parts.back();
    part.insert(part.end(), r.probe.begin(), r.probe.begin() + static_cast<std::ptrdiff_t>(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  r.total += n;
  return true;
}

// Gives back the room made for a read that brought nothing (it would block, or failed).
void took_nothing(BodyRead& r) {
  if (r.probing) {
    r.probing = false;
  } else {
    r.parts.back().resize(r.part_start);
  }
}

// The reason a read failed; frees `err`.
std::string read_failure(GError* err) {
  std::string text = err && err->message ? err->message : "read failed";
  if (err) g_error_free(err);
  return text;
}

// The engine hands over a body that is already in memory. Up to one chunk of it is taken at
// once, without a turn of the loop per read, so a small call is processed as it arrives; what
// is left of a longer body (or a stream that would block) goes on with asynchronous reads.
// Returns the reader when the body is not complete yet.
std::unique_ptr<BodyRead> read_ready_part(std::unique_ptr<BodyRead> r) {
  if (!G_IS_POLLABLE_INPUT_STREAM(r->stream.get())) return r;
  auto* pollable = G_POLLABLE_INPUT_STREAM(r->stream.get());
  if (!g_pollable_input_stream_can_poll(pollable)) return r;
  while (r->total <= kBodyChunk) {
    std::uint8_t* target = nullptr;
    std::size_t count = 0;
    if (!make_room(*r, target, count)) {
      r->done(std::string("out of memory"));
      return nullptr;
    }
    GError* err = nullptr;
    const gssize got = g_pollable_input_stream_read_nonblocking(pollable, target, count, nullptr,
                                                                &err);
    if (got < 0) {
      took_nothing(*r);
      if (g_error_matches(err, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
        g_error_free(err);
        return r;
      }
      r->done(read_failure(err));
      return nullptr;
    }
    const auto n = static_cast<std::size_t>(got);
    if (!took(*r, n)) {
      r->done(std::string("out of memory"));
      return nullptr;
    }
    if (n == 0) {
      finish(std::move(r));
      return nullptr;
    }
  }
  return r;
}

void next_read(std::unique_ptr<BodyRead> r) {
  std::uint8_t* target = nullptr;
  std::size_t count = 0;
  if (!make_room(*r, target, count)) {
    r->done(std::string("out of memory"));
    return;
  }
  GInputStream* stream = r->stream.get();
  // Below the engine's own sources (its IPC and painting run at idle priorities): a long body
  // is read only while nothing else is waiting, so other calls keep arriving and answering.
  g_input_stream_read_async(stream, target, count, G_PRIORITY_LOW, nullptr, on_read, r.release());
}

void on_read(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<BodyRead> r(static_cast<BodyRead*>(data));
  GError* err = nullptr;
  const gssize got = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &err);
  if (got < 0) {
    r->done(read_failure(err));
    return;
  }
  const auto n = static_cast<std::size_t>(got);
  if (!took(*r, n)) {
    r->done(std::string("out of memory"));
    return;
  }
  if (n == 0) {
    finish(std::move(r));
    return;
  }
  next_read(std::move(r));
}

}  // namespace

void start_detached_thread(std::function<void()> work) { std::thread(std::move(work)).detach(); }

void read_body_async(GInputStream* stream, std::optional<std::size_t> expected_length,
                     std::function<void(std::variant<Bytes, std::string>)> done,
                     StartThread start_thread) {
  auto r = std::make_unique<BodyRead>();
  r->stream = GObjectPtr<GInputStream>::ref(stream);
  r->context = g_main_context_ref_thread_default();
  r->done = std::move(done);
  r->start_thread = std::move(start_thread);
  if (expected_length && *expected_length > 0) {
    // A length the allocator refuses is only a hint lost: the body then comes in parts.
    try {
      Bytes whole;
      whole.reserve(*expected_length);
      r->parts.push_back(std::move(whole));
    } catch (const std::exception&) {
    }
  }
  if (auto rest = read_ready_part(std::move(r))) next_read(std::move(rest));
}

void read_call_body_async(GInputStream* stream, std::optional<std::size_t> expected_length,
                          std::function<void(std::variant<Bytes, channel::HttpAnswer>)> done,
                          StartThread start_thread) {
  read_body_async(
      stream, expected_length,
      [done = std::move(done)](std::variant<Bytes, std::string> body) {
        if (auto* why = std::get_if<std::string>(&body)) {
          done(channel::ipc_unreadable("reading the request body failed: " + *why));
        } else {
          done(std::move(std::get<Bytes>(body)));
        }
      },
      std::move(start_thread));
}

std::optional<std::size_t> parse_content_length(const std::string* value) {
  if (!value || value->empty()) return std::nullopt;
  std::size_t n = 0;
  auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), n);
  if (ec != std::errc{} || end != value->data() + value->size()) return std::nullopt;
  return n;
}

}  // namespace orlune::platform
