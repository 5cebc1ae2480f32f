// The opener service "opener": `open_url` hands a URL that the URL scope admits to the
// desktop's default handler (through GIO, never a shell), and its page script sends the clicks
// on links that should leave the application.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/service.h"
#include "orlune/context/wildcard.h"

namespace orlune::services {

// The URL scope: {"url": pattern} entries, "*" matching any run, case-sensitive, whole text.
// An entry that names a program ("app") would admit only calls made with that program; this
// service opens URLs with the default handler only, so such entries admit nothing.
struct UrlScope {
  std::vector<context::WildcardPattern> allow;
  std::vector<context::WildcardPattern> deny;

  // The entries as the permission table stores them; the error says which one is not a URL
  // pattern.
  static std::variant<UrlScope, std::string> from_entries(const ScopeEntries& entries);
  [[nodiscard]] bool admits(std::string_view url, const std::optional<std::string>& with) const;
};

class OpenerService {
 public:
  explicit OpenerService(ServiceHost& host) : host_(host) {}

  Outcome open_url(Invocation& call);

  // With `link_clicks`, the page script that sends link clicks is installed in every page.
  static Service make(std::shared_ptr<OpenerService> self, bool link_clicks);

 private:
  ServiceHost& host_;
  std::once_flag global_once_;
  std::variant<UrlScope, std::string> global_;
};

}  // namespace orlune::services
