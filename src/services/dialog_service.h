// The dialog service "dialog": `open`, the folder chooser. The worker that runs the command
// asks the UI thread to show the dialog and waits; the UI thread never waits for it. A chosen
// folder enters the file scope before the answer goes out, so the page's next file command
// already sees it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/service.h"
#include "services/file_scope.h"

namespace orlune::services {

struct DialogFilter {
  std::string name;
  std::vector<std::string> extensions;
};

struct OpenDialogOptions {
  std::optional<std::string> title;
  std::vector<DialogFilter> filters;
  bool multiple = false;
  bool directory = false;
  std::optional<std::string> default_path;
  bool recursive = false;
  std::optional<bool> can_create_directories;
};

// Reads the `options` argument of "plugin:dialog|open"; the error is the call's failure text.
std::variant<OpenDialogOptions, std::string> read_open_options(const Invocation& call);

class DialogService {
 public:
  DialogService(ServiceHost& host, std::shared_ptr<FileScope> scope)
      : host_(host), scope_(std::move(scope)) {}

  // Blocks its (worker) thread while the dialog is open.
  Outcome open(Invocation& call);

  static Service make(std::shared_ptr<DialogService> self);

 private:
  ServiceHost& host_;
  std::shared_ptr<FileScope> scope_;
};

}  // namespace orlune::services
