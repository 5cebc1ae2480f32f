/*
 * Checks that close_inspector_servers unsets the two inspector server variables, returns the names
 * it removed and leaves other environment variables alone. Both tests share the process
 * environment; the first unsets its extra variable before it ends.
 */
#include "platform/inspector_env.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orlune::platform {
namespace {

TEST(inspector_env_test, removes_both_inspector_servers_and_nothing_else) {
  ::setenv("WEBKIT_INSPECTOR_SERVER", "127.0.0.1:9222", 1);
  ::setenv("WEBKIT_INSPECTOR_HTTP_SERVER", "127.0.0.1:9223", 1);
  ::setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);

  // The list is expected in this order: SERVER before HTTP_SERVER.
  EXPECT_EQ(close_inspector_servers(),
            (std::vector<std::string>{"WEBKIT_INSPECTOR_SERVER", "WEBKIT_INSPECTOR_HTTP_SERVER"}));
  EXPECT_EQ(std::getenv("WEBKIT_INSPECTOR_SERVER"), nullptr);
  EXPECT_EQ(std::getenv("WEBKIT_INSPECTOR_HTTP_SERVER"), nullptr);
  ASSERT_NE(std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE"), nullptr);
  EXPECT_STREQ(std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE"), "1");
  ::unsetenv("WEBKIT_DISABLE_COMPOSITING_MODE");
}

// A variable set to "" is still present, so it is removed and reported; a second call then finds
// nothing and returns an empty list.
TEST(inspector_env_test, an_empty_value_counts_as_set) {
  ::setenv("WEBKIT_INSPECTOR_HTTP_SERVER", "", 1);
  EXPECT_EQ(close_inspector_servers(), std::vector<std::string>{"WEBKIT_INSPECTOR_HTTP_SERVER"});
  EXPECT_EQ(std::getenv("WEBKIT_INSPECTOR_HTTP_SERVER"), nullptr);
  EXPECT_TRUE(close_inspector_servers().empty());
}

}  // namespace
}  // namespace orlune::platform
