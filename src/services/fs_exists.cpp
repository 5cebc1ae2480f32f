// "plugin:fs|exists": whether the path is there, following links. Only the scope refuses; any
// failure of the system call (absent, no access, a malformed name) is the answer false.
#include <sys/stat.h>

#include "services/fs_command.h"
#include "services/fs_service.h"

namespace orlune::services {

Outcome FsService::exists(Invocation& call) {
  auto args = read_json_args(call);
  if (auto* e = std::get_if<std::string>(&args)) return Outcome::error(std::move(*e));
  auto target = resolve(call, std::move(std::get<0>(args).first), true);
  if (auto* e = std::get_if<std::string>(&target)) return Outcome::error(std::move(*e));
  const auto& t = std::get<Resolved>(target);
  struct stat st {};
  return Outcome::json(!has_nul(t.resolved) && sys_.stat(t.system.c_str(), &st) == 0);
}

}  // namespace orlune::services
