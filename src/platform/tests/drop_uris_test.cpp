#include "platform/drop_uris.h"

#include <gtest/gtest.h>

namespace orlune::platform {
namespace {

using Paths = std::vector<std::string>;

TEST(drop_uris_test, file_uris_become_their_decoded_paths_and_others_are_left_out) {
  struct Case {
    const char* uri;
    Paths paths;
  } cases[] = {
      {"file:///w/zones.config.json", {"/w/zones.config.json"}},
      {"file:///w/mon%20projet", {"/w/mon projet"}},
      {"file:///w/caf%C3%A9.json", {"/w/caf\xC3\xA9.json"}},
      {"file://localhost/w/x.json", {"/w/x.json"}},
      {"file://LocalHost/w/x.json", {"/w/x.json"}},
      {"file://server/share/x", {}},  // another machine's file, whatever its path here
      {"file://127.0.0.1/w/x.json", {}},
      {"file://localhost.example.com/w/x.json", {}},
      {"https://example.com/x.json", {}},
      {"w/x.json", {}},
      {"", {}},
      {"file:///w/a%00b", {}},  // no file can have that name
      {"file:///w/a%2Fb", {}},  // nor this one
  };
  for (const auto& c : cases) EXPECT_EQ(dropped_paths({c.uri}), c.paths) << c.uri;

  EXPECT_EQ(
      dropped_paths({"file:///w/a", "https://example.com/", "file://server/c", "file:///w/b"}),
      (Paths{"/w/a", "/w/b"}));
  EXPECT_EQ(dropped_paths({}), Paths{});
}

}  // namespace
}  // namespace orlune::platform
