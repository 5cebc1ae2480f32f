// The three services of the shell, in the order the page's bridge scripts expect: the opener
// (with its link-click script), the dialogs, the file system. The folder dialog and the window's
// drop handling both feed the one file scope.
#include <memory>

#include "core/service.h"
#include "services/dialog_service.h"
#include "services/file_scope.h"
#include "services/fs_service.h"
#include "services/opener_service.h"

namespace orlune {

void register_services(ServiceRegistry& registry, ServiceHost& host) {
  auto scope = std::make_shared<services::FileScope>();
  registry.add(services::OpenerService::make(std::make_shared<services::OpenerService>(host),
                                             /*link_clicks=*/true));
  registry.add(
      services::DialogService::make(std::make_shared<services::DialogService>(host, scope)));
  registry.add(services::FsService::make(std::make_shared<services::FsService>(host, scope)));
  host.on_paths_dropped([scope](const std::vector<std::string>& paths) {
    for (const auto& path : paths) scope->allow_dropped(path);
  });
}

}  // namespace orlune
