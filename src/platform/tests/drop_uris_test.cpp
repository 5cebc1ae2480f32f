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
      {"file:/w/x.json", {"/w/x.json"}},
      {"FILE:///w/x.json", {"/w/x.json"}},
      {"file://localhost/w/x.json", {"/w/x.json"}},
      {"file://LocalHost/w/x.json", {"/w/x.json"}},
      {"file://LOCALHOST/w/x.json", {"/w/x.json"}},
      {"file://localhost//w/x.json", {"//w/x.json"}},
      // Hosts compare as URIs compare them: escapes of the same letters are the same host.
      {"file://local%68ost/w/x.json", {"/w/x.json"}},
      {"file://LOCAL%48OST/w/x.json", {"/w/x.json"}},
      {"file://%6C%6f%63%61%6C%68%6F%73%74/w/caf%C3%A9.json", {"/w/caf\xC3\xA9.json"}},
      {"file://%/w/x.json", {}},  // a malformed escape names no host
      {"file://localhost%00/w/x.json", {}},
      {"file://local%2Ehost/w/x.json", {}},
      {"file://oth%65r/w/x.json", {}},
      // Another machine's file, whatever its path here.
      {"file://server/share/x", {}},
      {"file://other/w/x.json", {}},
      {"file://other.example/w/x.json", {}},
      {"file://localhost.example.com/w/x.json", {}},
      // An address or a name that resolves here is still another host's text.
      {"file://127.0.0.1/w/x.json", {}},
      {"file://[::1]/w/x.json", {}},
      {"file://localhost./w/x.json", {}},
      {"file://localhost:80/w/x.json", {}},
      {"file://user@localhost/w/x.json", {}},
      {"file://localhost", {}},
      {"file://localhost?/w/x.json", {}},
      {"https://example.com/x.json", {}},
      {"w/x.json", {}},
      {"", {}},
      {"file:///w/a%00b", {}},  // no file can have that name
      {"file:///w/a%2Fb", {}},  // nor this one
  };
  for (const auto& c : cases) EXPECT_EQ(dropped_paths({c.uri}), c.paths) << c.uri;

  EXPECT_EQ(dropped_paths({"file:///w/a", "https://example.com/", "file://server/c",
                           "file://OTHER.example/d", "file://LOCALHOST/w/b"}),
            (Paths{"/w/a", "/w/b"}));
  EXPECT_EQ(dropped_paths({}), Paths{});
}

}  // namespace
}  // namespace orlune::platform
