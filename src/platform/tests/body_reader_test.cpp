#include "platform/body_reader.h"

#include <unistd.h>
#include <gio/gunixinputstream.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <system_error>

#include "platform/gobject_ptr.h"

namespace orlune::platform {
namespace {

// A stream that gives `good` bytes of 'a', then fails every read, as a body whose sender went
// away would. Not pollable, so GIO runs its reads on a worker thread.
struct FailingStream {
  GInputStream parent;
  gsize good;
};
struct FailingStreamClass {
  GInputStreamClass parent_class;
};
G_DEFINE_TYPE(FailingStream, failing_stream, G_TYPE_INPUT_STREAM)

gssize failing_read(GInputStream* stream, void* buffer, gsize count, GCancellable*,
                    GError** error) {
  auto* self = reinterpret_cast<FailingStream*>(stream);
  if (self->good == 0) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, "injected read failure");
    return -1;
  }
  const gsize n = std::min(count, self->good);
  std::memset(buffer, 'a', n);
  self->good -= n;
  return static_cast<gssize>(n);
}
void failing_stream_class_init(FailingStreamClass* k) { k->parent_class.read_fn = failing_read; }
void failing_stream_init(FailingStream* self) { self->good = 0; }

GObjectPtr<GInputStream> failing_stream(gsize good) {
  auto* s = static_cast<FailingStream*>(g_object_new(failing_stream_get_type(), nullptr));
  s->good = good;
  return GObjectPtr<GInputStream>::adopt(G_INPUT_STREAM(s));
}

GObjectPtr<GInputStream> memory_stream(const Bytes& data) {
  GBytes* b = g_bytes_new(data.data(), data.size());
  auto s = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(b));
  g_bytes_unref(b);
  return s;
}

Bytes pattern(std::size_t n) {
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(i * 31 + i / 7);
  return out;
}

// Runs the default main context until `ready` holds.
template <class F>
void spin_until(F ready) {
  while (!ready()) g_main_context_iteration(nullptr, TRUE);
}

struct LengthCase {
  const char* name;
  std::size_t size;
  std::optional<std::size_t> content_length;
};

class body_reader_test : public ::testing::TestWithParam<LengthCase> {};

TEST_P(body_reader_test, reads_every_byte_whatever_the_announced_length) {
  const Bytes data = pattern(GetParam().size);
  auto stream = memory_stream(data);
  std::optional<std::variant<Bytes, std::string>> got;
  read_body_async(stream.get(), GetParam().content_length, [&](auto r) { got = std::move(r); });
  spin_until([&] { return got.has_value(); });
  ASSERT_TRUE(std::holds_alternative<Bytes>(*got)) << std::get<std::string>(*got);
  EXPECT_EQ(std::get<Bytes>(*got), data);
}

INSTANTIATE_TEST_SUITE_P(
    lengths, body_reader_test,
    ::testing::Values(LengthCase{"empty", 0, std::nullopt}, LengthCase{"empty_with_length", 0, 0},
                      LengthCase{"small_exact", 3, 3},
                      LengthCase{"several_chunks_exact", 3 * kBodyChunk + 7, 3 * kBodyChunk + 7},
                      LengthCase{"several_chunks_unannounced", 3 * kBodyChunk + 7, std::nullopt},
                      // Joined off the loop, then handed back to it.
                      LengthCase{"large_unannounced", 9 * kBodyChunk + 5, std::nullopt},
                      LengthCase{"announced_too_short", 200'000, 1000},
                      LengthCase{"announced_too_long", 200'000, 10 * kBodyChunk}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(body_reader_test, an_announced_length_is_the_only_allocation) {
  // The buffer never grows past the Content-Length, so the body is never moved once read.
  const Bytes data = pattern(5 * kBodyChunk + 123);
  auto stream = memory_stream(data);
  std::optional<std::variant<Bytes, std::string>> got;
  read_body_async(stream.get(), data.size(), [&](auto r) { got = std::move(r); });
  spin_until([&] { return got.has_value(); });
  ASSERT_TRUE(std::holds_alternative<Bytes>(*got));
  EXPECT_EQ(std::get<Bytes>(*got).capacity(), data.size());
}

TEST(body_reader_test, an_unannounced_body_of_up_to_a_chunk_is_read_into_one_buffer) {
  // The engine announces no length: such a body is still copied once, never joined from parts.
  for (std::size_t size : {std::size_t{5000}, std::size_t{200'000}, kBodyChunk}) {
    const Bytes data = pattern(size);
    auto stream = memory_stream(data);
    std::optional<std::variant<Bytes, std::string>> got;
    read_body_async(stream.get(), std::nullopt, [&](auto r) { got = std::move(r); });
    spin_until([&] { return got.has_value(); });
    ASSERT_TRUE(std::holds_alternative<Bytes>(*got)) << size;
    EXPECT_EQ(std::get<Bytes>(*got), data) << size;
    EXPECT_EQ(std::get<Bytes>(*got).capacity(), kBodyChunk) << size;
  }
}

TEST(body_reader_test, other_work_of_the_loop_goes_first) {
  // Work that arrives while a long body is being read (another call, the engine's IPC) runs
  // before the body is complete; a read in one go would finish first.
  const Bytes data = pattern(32 * kBodyChunk);
  auto stream = memory_stream(data);
  bool finished = false;
  std::optional<bool> finished_when_other_work_ran;
  read_body_async(stream.get(), data.size(), [&](auto) { finished = true; });
  struct Probe {
    bool* finished;
    std::optional<bool>* seen;
  } probe{&finished, &finished_when_other_work_ran};
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer p) -> gboolean {
        auto* pr = static_cast<Probe*>(p);
        *pr->seen = *pr->finished;
        return G_SOURCE_REMOVE;
      },
      &probe, nullptr);
  spin_until([&] { return finished; });
  ASSERT_TRUE(finished_when_other_work_ran.has_value());
  EXPECT_FALSE(*finished_when_other_work_ran);
}

TEST(body_reader_test, a_body_in_memory_is_complete_without_a_turn_of_the_loop) {
  // A call's body is handed over in memory: up to one chunk of it is taken at once, so a small
  // call does not wait for the loop; a longer one still leaves the loop to other work.
  struct Case {
    std::size_t size;
    bool at_once;
  };
  for (const Case c : {Case{0, true}, Case{3, true}, Case{std::size_t{64} * 1024, true},
                       Case{kBodyChunk, true}, Case{2 * kBodyChunk + 1, false}}) {
    const Bytes data = pattern(c.size);
    auto stream = memory_stream(data);
    std::optional<std::variant<Bytes, std::string>> got;
    read_body_async(stream.get(), std::nullopt, [&](auto r) { got = std::move(r); });
    EXPECT_EQ(got.has_value(), c.at_once) << c.size;
    spin_until([&] { return got.has_value(); });
    ASSERT_TRUE(std::holds_alternative<Bytes>(*got)) << c.size;
    EXPECT_EQ(std::get<Bytes>(*got), data) << c.size;
  }
}

TEST(body_reader_test, a_stream_that_would_block_is_read_on_from_the_loop) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  auto stream = GObjectPtr<GInputStream>::adopt(g_unix_input_stream_new(fds[0], TRUE));
  ASSERT_EQ(::write(fds[1], "abc", 3), 3);
  std::optional<std::variant<Bytes, std::string>> got;
  read_body_async(stream.get(), std::nullopt, [&](auto r) { got = std::move(r); });
  EXPECT_FALSE(got.has_value());  // the rest has not been written yet
  ASSERT_EQ(::write(fds[1], "def", 3), 3);
  ::close(fds[1]);
  spin_until([&] { return got.has_value(); });
  ASSERT_TRUE(std::holds_alternative<Bytes>(*got)) << std::get<std::string>(*got);
  const Bytes& body = std::get<Bytes>(*got);
  EXPECT_EQ(std::string(body.begin(), body.end()), "abcdef");
}

TEST(body_reader_test, a_failed_read_becomes_the_unreadable_call_answer) {
  for (gsize good : {gsize{0}, gsize{100}, gsize{3 * kBodyChunk}}) {
    auto stream = failing_stream(good);
    std::optional<std::variant<Bytes, channel::HttpAnswer>> got;
    read_call_body_async(stream.get(), std::nullopt, [&](auto r) { got = std::move(r); });
    spin_until([&] { return got.has_value(); });
    ASSERT_TRUE(std::holds_alternative<channel::HttpAnswer>(*got)) << good;
    const auto& answer = std::get<channel::HttpAnswer>(*got);
    const auto expected = channel::ipc_unreadable(
        "reading the request body failed: injected read failure");
    EXPECT_EQ(answer.status, expected.status) << good;
    EXPECT_EQ(answer.headers, expected.headers) << good;
    EXPECT_EQ(std::string(answer.body.begin(), answer.body.end()),
              "reading the request body failed: injected read failure")
        << good;
  }
}

// A long body of unknown length is joined on a thread of its own. When none can be started
// (the system is out of threads, or of memory for one), the call is still answered, once,
// with the whole body.
TEST(body_reader_test, a_join_whose_thread_cannot_start_still_answers_once) {
  struct Case {
    const char* name;
    std::function<void()> fail;  // how starting the thread fails; empty: it starts
  } cases[] = {
      {"no_thread", [] { throw std::system_error(EAGAIN, std::generic_category()); }},
      {"no_memory", [] { throw std::bad_alloc(); }},
      {"started", {}},
  };
  const Bytes data = pattern(9 * kBodyChunk + 5);
  for (const Case& c : cases) {
    int starts = 0;
    StartThread start = [&](std::function<void()> work) {
      ++starts;
      if (c.fail) c.fail();
      start_detached_thread(std::move(work));
    };
    auto stream = memory_stream(data);
    int answers = 0;
    std::optional<std::variant<Bytes, channel::HttpAnswer>> got;
    read_call_body_async(
        stream.get(), std::nullopt,
        [&](auto r) {
          ++answers;
          got = std::move(r);
        },
        start);
    // Bounded, so that a call never answered fails here instead of hanging the run.
    bool gave_up = false;
    const guint guard = g_timeout_add_seconds(
        60, [](gpointer flag) { return *static_cast<bool*>(flag) = true, G_SOURCE_REMOVE; },
        &gave_up);
    spin_until([&] { return got.has_value() || gave_up; });
    if (!gave_up) g_source_remove(guard);
    ASSERT_TRUE(got.has_value()) << c.name << ": never answered";
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    EXPECT_EQ(starts, 1) << c.name;
    EXPECT_EQ(answers, 1) << c.name;
    ASSERT_TRUE(std::holds_alternative<Bytes>(*got)) << c.name;
    EXPECT_EQ(std::get<Bytes>(*got), data) << c.name;
  }
}

TEST(body_reader_test, content_length_values) {
  const std::string ok = "209715200", zero = "0", empty, sign = "-1", junk = "12a", space = " 12",
                    huge = "99999999999999999999999";
  EXPECT_EQ(parse_content_length(&ok), std::size_t{209715200});
  EXPECT_EQ(parse_content_length(&zero), std::size_t{0});

  EXPECT_EQ(parse_content_length(nullptr), std::nullopt);
  EXPECT_EQ(parse_content_length(&empty), std::nullopt);
  EXPECT_EQ(parse_content_length(&sign), std::nullopt);
  EXPECT_EQ(parse_content_length(&junk), std::nullopt);
  EXPECT_EQ(parse_content_length(&space), std::nullopt);
  EXPECT_EQ(parse_content_length(&huge), std::nullopt);
}

}  // namespace
}  // namespace orlune::platform
