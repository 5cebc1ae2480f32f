#include "platform/render_env.h"

#include <cstdlib>

namespace orlune::platform {

std::vector<std::string> choose_software_rendering() {
  std::vector<std::string> set;
  for (const auto& [name, value] : kSoftwareRenderingEnv) {
    const std::string n(name);
    if (std::getenv(n.c_str())) continue;
    if (::setenv(n.c_str(), std::string(value).c_str(), 0) == 0) set.push_back(n);
  }
  return set;
}

}  // namespace orlune::platform
