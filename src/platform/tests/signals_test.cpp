/*
 * Exercises connect_signal and guarded_closure against a small GObject type with two signals. A
 * handler body that returns passes its result to the emitter. A body that throws is reported
 * through a reporter type, and the emitter receives the fallback given at connection. The
 * SignalsTest fixture makes a fresh emitter for each test, clears the shared report list and
 * unrefs the emitter at teardown. The last test uses the default reporter, which must end the
 * process with code 101 and print the report.
 */
#include "platform/signals.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A plain GObject with one signal of each kind, as the toolkit's handlers see them: "poke" (an
// int, no result) and "ask" (an int, an int result).
struct OrluneTestEmitter {
  // The parent instance comes first so a pointer to this struct can be used as a GObject pointer.
  GObject parent;
};
struct OrluneTestEmitterClass {
  // The parent class comes first, as GObject requires for class structs.
  GObjectClass parent_class;
};
// Generates orlune_test_emitter_get_type, which registers the type on its first call using the
// init and class_init functions below.
G_DEFINE_TYPE(OrluneTestEmitter, orlune_test_emitter, G_TYPE_OBJECT)
static void orlune_test_emitter_init(OrluneTestEmitter*) {}
static void orlune_test_emitter_class_init(OrluneTestEmitterClass* klass) {
  // No class handler is given, so only connected handlers run; "ask" hands its int result back
  // through the return location passed to the emit call.
  g_signal_new("poke", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr,
               G_TYPE_NONE, 1, G_TYPE_INT);
  g_signal_new("ask", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr,
               G_TYPE_INT, 1, G_TYPE_INT);
}

namespace orlune::platform {
namespace {

// Records the reports instead of ending the process, so a test sees what the emitter got back.
struct Recorded {
  // Static, so the reporter carries no state of its own; every test clears it before use.
  static inline std::vector<std::string> reports;
  void operator()(const std::string& text) const { reports.push_back(text); }
};

class SignalsTest : public ::testing::Test {
 protected:
  // Clears reports left over from an earlier test, since the list outlives each fixture.
  SignalsTest() { Recorded::reports.clear(); }
  ~SignalsTest() override { g_object_unref(emitter); }

  void poke(int n) { g_signal_emit_by_name(emitter, "poke", n); }
  int ask(int n) {
    // Starts at 0, so with no handler connected ask returns 0.
    int answer = 0;
    g_signal_emit_by_name(emitter, "ask", n, &answer);
    return answer;
  }

  // Created as a member initializer, before the constructor body runs.
  GObject* emitter = G_OBJECT(g_object_new(orlune_test_emitter_get_type(), nullptr));
};

// What a body does with the value it is given.
enum class Body { answers, throws_exception, throws_other };

int run(Body body, int n) {
  if (body == Body::throws_exception) throw std::runtime_error("boom " + std::to_string(n));
  // Throws an int, not a std::exception, so the guard's "unknown exception" branch is taken.
  if (body == Body::throws_other) throw n;
  return n * 2;
}

TEST_F(SignalsTest, a_failing_body_is_reported_and_the_emitter_gets_the_stated_fallback) {
  struct Case {
    const char* label;
    Body body;
    int answer;
    std::vector<std::string> reports;
  } cases[] = {
      {"answers", Body::answers, 42, {}},
      {"throws an exception", Body::throws_exception, -1, {"ask: boom 21"}},
      {"throws something else", Body::throws_other, -1, {"ask: unknown exception"}},
  };
  for (const auto& c : cases) {
    // A separate object per row keeps an earlier row's handler from running too.
    GObject* object = G_OBJECT(g_object_new(orlune_test_emitter_get_type(), nullptr));
    Recorded::reports.clear();
    // -1 is the fallback. With n = 21, a normal body returns 42; a throwing body leaves -1 and a
    // report prefixed "ask: ".
    connect_signal<Recorded>(object, "ask", "ask", -1,
                             [&c](GObject*, int n) -> int { return run(c.body, n); });
    int answer = 0;
    g_signal_emit_by_name(object, "ask", 21, &answer);
    EXPECT_EQ(answer, c.answer) << c.label;
    EXPECT_EQ(Recorded::reports, c.reports) << c.label;
    g_object_unref(object);
  }
}

TEST_F(SignalsTest, a_handler_without_a_result_gets_the_instance_and_the_arguments) {
  std::vector<int> seen;
  // A handler with no result takes no fallback. The throw at -1 is reported, and the later poke(4)
  // still reaches the handler.
  connect_signal<Recorded>(emitter, "poke", "poke", [&](GObject* instance, int n) {
    EXPECT_EQ(instance, emitter);
    seen.push_back(n);
    if (n < 0) throw std::invalid_argument("negative");
  });
  poke(3);
  poke(-1);
  poke(4);
  EXPECT_EQ(seen, (std::vector<int>{3, -1, 4}));
  EXPECT_EQ(Recorded::reports, std::vector<std::string>{"poke: negative"});
}

TEST_F(SignalsTest, a_closure_from_the_same_guard_serves_other_connections) {
  // The accelerator of the window is such a closure; gtk connects it the way a signal does.
  g_signal_connect_closure(
      emitter, "ask",
      guarded_closure<Recorded>("accelerator", 0, [](GObject*, int) -> int { throw 1; }), FALSE);
  EXPECT_EQ(ask(5), 0);
  EXPECT_EQ(Recorded::reports, std::vector<std::string>{"accelerator: unknown exception"});
}

TEST_F(SignalsTest, the_captures_go_with_the_handler) {
  auto token = std::make_shared<int>(7);
  std::weak_ptr<int> watch = token;
  // The connection owns the lambda and its captures: token stays alive while connected and is
  // freed once the handler is disconnected.
  const gulong id = connect_signal<Recorded>(emitter, "poke", "poke",
                                             [token = std::move(token)](GObject*, int) {});
  EXPECT_FALSE(watch.expired());
  g_signal_handler_disconnect(emitter, id);
  EXPECT_TRUE(watch.expired());
}

TEST_F(SignalsTest, a_failing_body_ends_the_shell_with_its_report) {
  // No reporter type is given, so the default one runs; EXPECT_EXIT checks in a child process that
  // it exits with 101 and prints the report.
  connect_signal(emitter, "poke", "drop of files",
                 [](GObject*, int) { throw std::runtime_error("no room"); });
  EXPECT_EXIT(poke(1), ::testing::ExitedWithCode(101), "drop of files: no room");
}

}  // namespace
}  // namespace orlune::platform
