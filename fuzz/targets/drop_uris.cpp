// The paths of the URIs a drop onto the window offers: one URI per line. Properties:
// - each URI gives at most one path, absolute and without a NUL byte;
// - a list gives the paths of its URIs, each as it would alone, in order;
// - after "file://", a host that is empty, "localhost" in any case or spelled with escapes gives
//   the same path, and any other host gives none.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "platform/drop_uris.h"

using orlune::platform::dropped_paths;

namespace {

using Paths = std::vector<std::string>;

void check_path_form(const Paths& paths) {
  FUZZ_CHECK(paths.size() <= 1);
  for (const auto& p : paths) {
    FUZZ_CHECK(!p.empty() && p.front() == '/');
    FUZZ_CHECK(p.find('\0') == std::string::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> uris;
  Paths each;
  while (!in.empty()) {
    const auto end = in.find('\n');
    std::string uri(in.substr(0, end));
    in = end == std::string_view::npos ? std::string_view{} : in.substr(end + 1);

    const Paths alone = dropped_paths({uri});
    check_path_form(alone);
    each.insert(each.end(), alone.begin(), alone.end());
    uris.push_back(uri);

    // What follows "file://" up to the path, and the path part as the same URI on no host.
    if (uri.size() < 7 || uri.compare(0, 7, "file://") != 0) continue;
    const auto slash = uri.find('/', 7);
    if (slash == std::string::npos) continue;
    const std::string path_part = uri.substr(slash);
    if (path_part.find_first_of("?#") != std::string::npos) continue;  // would end the host
    const Paths local = dropped_paths({"file://" + path_part});
    check_path_form(local);
    for (const char* host :
         {"localhost", "LocalHost", "local%68ost", "%4C%4f%43%41%4C%48%4F%53%54"}) {
      FUZZ_CHECK(dropped_paths({"file://" + std::string(host) + path_part}) == local);
    }
    for (const char* host : {"other", "127.0.0.1", "localhost.", "local%2Fhost", "%"}) {
      FUZZ_CHECK(dropped_paths({"file://" + std::string(host) + path_part}).empty());
    }
  }
  FUZZ_CHECK(dropped_paths(uris) == each);
  return 0;
}
