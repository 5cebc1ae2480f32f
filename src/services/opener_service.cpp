/*
 * Hands a URL to the host's URI launcher once a URL scope admits it. open_url reads the "url"
 * argument and an optional "with" string. It then merges the global "opener" scope with the call's
 * own command scope; the global one is parsed once and cached. from_entries turns each allow and
 * deny list into wildcard patterns and drops entries that carry "app". make registers open_url as
 * the only command and can add the link-click page script.
 */
#include "services/opener_service.h"

#include <algorithm>

#include "core/args.h"
#include "services/page_scripts.h"

namespace orlune::services {

std::variant<UrlScope, std::string> UrlScope::from_entries(const ScopeEntries& entries) {
  UrlScope out;
  auto read = [](const std::vector<Json>& list,
                 std::vector<context::WildcardPattern>& into) -> std::optional<std::string> {
    for (const Json& e : list) {
      // An entry that is not an object, has no "url", or whose "url" is not a non-empty string
      // fails the whole scope. The dump replaces bad UTF-8, so the message quoting the entry is
      // always valid text.
      auto url = e.is_object() ? e.find("url") : e.end();
      if (!e.is_object() || url == e.end() || !url->is_string() ||
          url->get<std::string>().empty()) {
        return "opener scope entry is not a URL pattern: " +
               e.dump(-1, ' ', false, Json::error_handler_t::replace);
      }
      if (e.contains("app")) continue;  // admits only calls with a program: see the header
      into.emplace_back(url->get<std::string>());
    }
    return std::nullopt;
  };
  // Allow entries are read before deny entries, and the first bad entry stops parsing, so the
  // error names exactly one entry.
  if (auto e = read(entries.allow, out.allow)) return *e;
  if (auto e = read(entries.deny, out.deny)) return *e;
  return out;
}

bool UrlScope::admits(std::string_view url, const std::optional<std::string>& with) const {
  auto hit = [&](const std::vector<context::WildcardPattern>& list) {
    return std::any_of(list.begin(), list.end(), [&](const auto& p) { return p.matches(url); });
  };
  // Deny is checked first, so a URL matched by both an allow and a deny pattern is refused.
  if (hit(deny)) return false;
  // Every admitted entry is one without a program condition: it admits only calls without one.
  return !with && hit(allow);
}

Outcome OpenerService::open_url(Invocation& call) {
  const StringArg url = read_string_arg(call, "url");
  if (!url.ok()) return Outcome::error(url.error);
  std::optional<std::string> with;
  const Json& body = std::get<Json>(call.body);
  // A null "with" counts as no program, the same as a missing key.
  if (auto it = body.find("with"); it != body.end() && !it->is_null()) {
    if (!it->is_string()) {
      return Outcome::error(
          invalid_args_text("with", call.command,
                            "invalid type: " + describe_json_value(*it) + ", expected a string"));
    }
    with = it->get<std::string>();
  }

  // The global scope's parse result is cached even when it is an error, so a bad global scope
  // fails every call with the same text without being parsed again.
  std::call_once(global_once_,
                 [&] { global_ = UrlScope::from_entries(host_.global_scope("opener")); });
  if (auto* e = std::get_if<std::string>(&global_)) return Outcome::error(*e);
  auto own = UrlScope::from_entries(call.command_scope);
  if (auto* e = std::get_if<std::string>(&own)) return Outcome::error(*e);
  // This copies the cached global scope so that appending this call's entries never grows the
  // shared one.
  UrlScope scope = std::get<UrlScope>(global_);
  const UrlScope& extra = std::get<UrlScope>(own);
  scope.allow.insert(scope.allow.end(), extra.allow.begin(), extra.allow.end());
  scope.deny.insert(scope.deny.end(), extra.deny.begin(), extra.deny.end());

  if (!scope.admits(url.value, with)) {
    std::string text = "Not allowed to open url " + url.value;
    if (with) text.append(" with ").append(*with);
    return Outcome::error(std::move(text));
  }
  // open_uri yields failure text only when the launch fails; that text becomes the call's error as
  // it is.
  if (auto failure = host_.uri_launcher().open_uri(url.value)) return Outcome::error(*failure);
  return Outcome::json(nullptr);
}

Service OpenerService::make(std::shared_ptr<OpenerService> self, bool link_clicks) {
  Service s;
  s.name = "opener";
  // reveal_item_in_dir is granted but has no native side here: the channel answers it
  // "Command reveal_item_in_dir not found".
  s.commands = {{"open_url", Execution::async,
                 [self = std::move(self)](Invocation& call) { return self->open_url(call); }}};
  if (link_clicks) s.page_scripts = {std::string(link_click_script())};
  return s;
}

}  // namespace orlune::services
