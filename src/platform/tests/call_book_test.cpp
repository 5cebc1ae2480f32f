#include "platform/call_book.h"

#include "platform/burst_watch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orlune::platform {
namespace {

// A handle whose release the test can see: the book holds the only other reference.
using Handle = std::shared_ptr<std::string>;

Handle handle(const char* name) { return std::make_shared<std::string>(name); }

TEST(call_book_test, an_answered_call_is_handed_back_once) {
  CallBook<Handle> book(4);
  const auto id = book.open(handle("greet"));
  EXPECT_EQ(book.waiting(), 1u);
  auto h = book.answer(id);
  ASSERT_TRUE(h);
  EXPECT_EQ(**h, "greet");
  EXPECT_EQ(book.waiting(), 0u);
  EXPECT_FALSE(book.answer(id));
  EXPECT_FALSE(book.answer(id + 1));
}

TEST(call_book_test, unanswered_calls_are_capped_oldest_first) {
  CallBook<Handle> book(2);
  std::weak_ptr<std::string> first, last;
  for (const char* name : {"a", "b", "c"}) {
    auto h = handle(name);
    if (!first.lock()) first = h;
    last = h;
    book.never_answered(book.open(std::move(h)));
  }
  EXPECT_EQ(book.waiting(), 0u);
  EXPECT_EQ(book.parked(), 2u);
  EXPECT_TRUE(first.expired());
  EXPECT_FALSE(last.expired());
}

TEST(call_book_test, a_new_page_finishes_every_parked_call_and_only_those) {
  CallBook<Handle> book(2);
  std::weak_ptr<std::string> parked;
  for (const char* name : {"let go at the cap", "wrong key", "wrong key again"}) {
    auto h = handle(name);
    parked = h;
    book.never_answered(book.open(std::move(h)));
  }
  const auto running = book.open(handle("write_text_file"));

  std::vector<std::string> finished;
  EXPECT_EQ(book.page_gone([&](const Handle& h) { finished.push_back(*h); }), 2u);
  EXPECT_EQ(finished, (std::vector<std::string>{"wrong key", "wrong key again"}));
  EXPECT_EQ(book.parked(), 0u);
  EXPECT_TRUE(parked.expired());
  // A command that was running still delivers its answer to its request.
  EXPECT_EQ(book.waiting(), 1u);
  EXPECT_TRUE(book.answer(running));

  EXPECT_EQ(book.page_gone([&](const Handle& h) { finished.push_back(*h); }), 0u);
  EXPECT_EQ(finished.size(), 2u);
}

TEST(call_book_test, a_call_answered_before_it_was_judged_is_not_parked) {
  // A synchronous command answers inside the channel, before the platform hears whether the
  // call was taken; marking it unanswered afterwards must not resurrect it.
  CallBook<Handle> book(8);
  const auto id = book.open(handle("exists"));
  EXPECT_TRUE(book.answer(id));
  book.never_answered(id);
  EXPECT_EQ(book.parked(), 0u);
}

TEST(burst_watch_test, memory_goes_back_once_a_large_burst_is_answered) {
  BurstWatch watch(3);

  // Three calls at once: nothing while any is open, once when the last is answered.
  for (int i = 0; i < 3; ++i) watch.opened();
  EXPECT_FALSE(watch.answered(2));
  EXPECT_FALSE(watch.answered(1));
  EXPECT_TRUE(watch.answered(0));

  // Calls one after the other: once every third answer, counting from the last return.
  std::vector<bool> due;
  for (int i = 0; i < 7; ++i) {
    watch.opened();
    due.push_back(watch.answered(0));
  }
  EXPECT_EQ(due, (std::vector<bool>{false, false, true, false, false, true, false}));
}

}  // namespace
}  // namespace orlune::platform
