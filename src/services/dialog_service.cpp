/*
 * Reads the page's `options` argument for the dialog's open command and runs the folder chooser.
 * read_open_options checks the JSON body member by member through member and read_filters, and
 * turns the first wrong type into an invalid-args text. DialogService::open runs on a worker and
 * posts the picker request to the main loop. It then blocks on a promise that the picker's
 * callback fulfils. A chosen folder is added to the shared FileScope before it is returned, alone
 * or as a one-element array.
 */
#include "services/dialog_service.h"

#include <future>

#include "core/args.h"
#include "services/page_scripts.h"

namespace orlune::services {
namespace {

// Produces "invalid type: <description>, expected <what>", the inner text used for every
// wrong-typed member below.
std::string type_error(const Json& v, std::string_view expected) {
  return "invalid type: " + describe_json_value(v) + ", expected " + std::string(expected);
}

// Reads one optional member; absent and null both leave `out` alone.
template <class T>
std::optional<std::string> member(const Json& object, const char* name, std::optional<T>& out,
                                  std::string_view expected) {
  auto it = object.find(name);
  if (it == object.end() || it->is_null()) return std::nullopt;
  // Only bool and string members are read through this template, so any other T is checked as a
  // string.
  if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean()) return type_error(*it, expected);
  } else {
    if (!it->is_string()) return type_error(*it, expected);
  }
  out = it->get<T>();
  return std::nullopt;
}

// Absent or null filters leave `out` empty. Each entry must be an object with a string name and an
// array of strings, and the first violation ends the read. Filters pushed before it stay in `out`,
// but the caller discards `out` on any error.
std::optional<std::string> read_filters(const Json& object, std::vector<DialogFilter>& out) {
  auto it = object.find("filters");
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_array()) return type_error(*it, "a sequence");
  for (const Json& f : *it) {
    if (!f.is_object()) return type_error(f, "struct DialogFilter");
    DialogFilter filter;
    auto name = f.find("name");
    if (name == f.end()) return std::string("missing field `name`");
    if (!name->is_string()) return type_error(*name, "a string");
    filter.name = name->get<std::string>();
    auto ext = f.find("extensions");
    if (ext == f.end()) return std::string("missing field `extensions`");
    if (!ext->is_array()) return type_error(*ext, "a sequence");
    for (const Json& e : *ext) {
      if (!e.is_string()) return type_error(e, "a string");
      filter.extensions.push_back(e.get<std::string>());
    }
    out.push_back(std::move(filter));
  }
  return std::nullopt;
}

}  // namespace

std::variant<OpenDialogOptions, std::string> read_open_options(const Invocation& call) {
  const std::string& cmd = call.command;
  auto fail = [&](const std::string& inner) { return invalid_args_text("options", cmd, inner); };
  // A bytes payload has no keys, so it is refused before the JSON is touched; the std::get below
  // relies on this.
  if (std::holds_alternative<Bytes>(call.body)) {
    return fail("command " + cmd +
                " expected a value for key options but the IPC call used a bytes payload");
  }
  const Json& body = std::get<Json>(call.body);
  // find is only valid on an object, so a body that is not one is treated as a missing key.
  auto it = body.is_object() ? body.find("options") : body.end();
  if (!body.is_object() || it == body.end()) {
    return fail("command " + cmd + " missing required key options");
  }
  const Json& o = *it;
  if (!o.is_object()) return fail(type_error(o, "struct OpenDialogOptions"));

  OpenDialogOptions out;
  std::optional<bool> multiple, directory, recursive;
  // The initializer list evaluates every reader before the loop looks at any result. The first
  // error in listed order is reported, so a numeric title wins over a malformed filter.
  for (auto e : {member(o, "title", out.title, "a string"),
                 member(o, "defaultPath", out.default_path, "a string"),
                 member(o, "multiple", multiple, "a boolean"),
                 member(o, "directory", directory, "a boolean"),
                 member(o, "recursive", recursive, "a boolean"),
                 member(o, "canCreateDirectories", out.can_create_directories, "a boolean"),
                 read_filters(o, out.filters)}) {
    if (e) return fail(*e);
  }
  // Absent or null flags become false, while can_create_directories stays optional and goes to the
  // picker as read.
  out.multiple = multiple.value_or(false);
  out.directory = directory.value_or(false);
  out.recursive = recursive.value_or(false);
  return out;
}

// Argument errors become the call's error outcome. A file pick and a pick that returns no folder
// are both answered null; a chosen folder is answered with its path.
Outcome DialogService::open(Invocation& call) {
  auto read = read_open_options(call);
  if (auto* e = std::get_if<std::string>(&read)) return Outcome::error(std::move(*e));
  const OpenDialogOptions& options = std::get<OpenDialogOptions>(read);
  // This platform offers the folder chooser only; a file pick is answered as a dialog that
  // could not be shown.
  if (!options.directory) return Outcome::json(nullptr);

  FolderDialogOptions settings;
  settings.window_label = call.window_label.empty() ? "main" : call.window_label;
  settings.title = options.title;
  settings.default_path = options.default_path;
  settings.can_create_directories = options.can_create_directories;

  // Held in a shared_ptr because std::promise cannot be copied, and both the posted lambda and the
  // picker callback need it; the worker keeps only the future.
  auto outcome = std::make_shared<std::promise<std::optional<std::string>>>();
  auto chosen = outcome->get_future();
  ServiceHost& host = host_;
  // settings is copied into the posted lambda and moved into the picker on the main loop. The
  // worker waits for the result below.
  host.main_loop().post([&host, settings, outcome]() mutable {
    host.folder_picker().pick_folder(std::move(settings), [outcome](std::optional<std::string> r) {
      outcome->set_value(std::move(r));
    });
  });
  std::optional<std::string> folder = chosen.get();  // no time limit: the user decides
  if (!folder) return Outcome::json(nullptr);

  // Granted before the answer is built, so a recursive pick allows everything below the folder and
  // any other pick allows only its direct entries.
  scope_->allow_directory(*folder, options.recursive);
  // With multiple, the single folder comes back as a one-element array, for example ["/data/a"]
  // instead of "/data/a".
  if (options.multiple) return Outcome::json(Json::array({*folder}));
  return Outcome::json(*folder);
}

// The shared service object is moved into the command lambda, which keeps it alive for as long as
// the command is held.
Service DialogService::make(std::shared_ptr<DialogService> self) {
  Service s;
  s.name = "dialog";
  // message, confirm, ask and save are granted but have no native side here: the channel
  // answers them "Command <name> not found".
  s.commands = {{"open", Execution::async,
                 [self = std::move(self)](Invocation& call) { return self->open(call); }}};
  s.page_scripts = {std::string(dialog_script())};
  return s;
}

}  // namespace orlune::services
