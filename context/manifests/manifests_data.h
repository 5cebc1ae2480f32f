// The text of manifests.json, built into the program: the configuration is never read from disk.
#pragma once

#include <string_view>

namespace orlune::context::detail {

extern const std::string_view kManifestsJson;

}  // namespace orlune::context::detail
