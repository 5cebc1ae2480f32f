/*
 * Removes both inspector-server variables from the process environment, returning those that had
 * been set, in list order.
 */
#include "platform/inspector_env.h"

#include <cstdlib>

namespace orlune::platform {

std::vector<std::string> close_inspector_servers() {
  std::vector<std::string> removed;
  for (std::string_view name : kInspectorServerVariables) {
    const std::string n(name);
    if (std::getenv(n.c_str())) removed.push_back(n);
    ::unsetenv(n.c_str());
  }
  return removed;
}

}  // namespace orlune::platform
