#include "platform/burst_watch.h"

#include <gtest/gtest.h>

namespace orlune::platform {
namespace {

TEST(burst_watch_test, memory_goes_back_once_a_large_burst_is_fully_answered) {
  BurstWatch watch(3);
  watch.opened();
  watch.opened();
  EXPECT_FALSE(watch.answered(0));  // two calls are no burst
  watch.opened();
  EXPECT_FALSE(watch.answered(1));  // one still open
  EXPECT_TRUE(watch.answered(0));
  EXPECT_FALSE(watch.answered(0));  // once per burst

  for (int i = 0; i < 3; ++i) watch.opened();
  EXPECT_TRUE(watch.answered(0));
}

}  // namespace
}  // namespace orlune::platform
