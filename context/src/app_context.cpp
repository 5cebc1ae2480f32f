#include <charconv>
#include <stdexcept>

#include "orlune/context/app_context.h"
#include "orlune/context/permission_manifests.h"
#include "window_icon.h"

namespace orlune::context {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Every version failure passes through here, so each message carries the full original text, not
// only the piece that failed.
[[noreturn]] void bad_version(std::string_view text, std::string_view why) {
  throw std::invalid_argument("invalid version \"" + std::string(text) + "\": " + std::string(why));
}

// Parses one numeric field. "0" is accepted but "01" is refused. A stray character or a value
// beyond 64 bits makes from_chars report an error or stop early, and both are reported as not a
// number.
std::uint64_t parse_number(std::string_view whole, std::string_view part) {
  if (part.empty()) bad_version(whole, "empty number");
  if (part.size() > 1 && part.front() == '0') bad_version(whole, "leading zero");
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (ec != std::errc() || end != part.data() + part.size()) bad_version(whole, "not a number");
  return value;
}

// Walks the dot-separated identifiers of a pre-release or build part. Each must be non-empty and
// use only ASCII letters, digits and '-', so "rc..1" or a trailing dot fails as an empty
// identifier.
void check_identifiers(std::string_view whole, std::string_view part, bool numeric_rule) {
  std::size_t start = 0;
  while (true) {
    const auto dot = part.find('.', start);
    const auto id = part.substr(
        start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (id.empty()) bad_version(whole, "empty identifier");
    bool all_digits = true;
    for (char c : id) {
      if (!is_digit(c) && !is_alpha(c) && c != '-') bad_version(whole, "invalid character");
      all_digits = all_digits && is_digit(c);
    }
    // Only under the numeric rule, used for pre-release, is an all-digit identifier like "01"
    // refused. "0a1" passes because it is not all digits, and build parts may hold "01".
    if (numeric_rule && all_digits && id.size() > 1 && id.front() == '0')
      bad_version(whole, "leading zero");
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
}

}  // namespace

// Splits from the outside in: build metadata after the first '+', pre-release after the first '-'
// of what remains, then exactly two dots in the core. "1.2.3-rc.1+exp-7" gives build "exp-7", pre
// "rc.1" and numbers 1, 2, 3.
SemVer SemVer::parse(std::string_view text) {
  SemVer version;
  std::string_view rest = text;
  // The '+' is cut first because build metadata may itself contain '-'. Cutting at '-' first would
  // split "1.2.3+exp-7" inside its build part.
  if (auto plus = rest.find('+'); plus != std::string_view::npos) {
    version.build = std::string(rest.substr(plus + 1));
    check_identifiers(text, version.build, false);
    rest = rest.substr(0, plus);
  }
  if (auto dash = rest.find('-'); dash != std::string_view::npos) {
    version.pre = std::string(rest.substr(dash + 1));
    check_identifiers(text, version.pre, true);
    rest = rest.substr(0, dash);
  }
  const auto first = rest.find('.');
  const auto second = first == std::string_view::npos ? first : rest.find('.', first + 1);
  if (second == std::string_view::npos || rest.find('.', second + 1) != std::string_view::npos) {
    bad_version(text, "expected major.minor.patch");
  }
  version.major = parse_number(text, rest.substr(0, first));
  version.minor = parse_number(text, rest.substr(first + 1, second - first - 1));
  version.patch = parse_number(text, rest.substr(second + 1));
  return version;
}

Url Url::parse(std::string_view text) {
  auto fail = [&](std::string_view why) -> Url {
    throw std::invalid_argument("invalid URL \"" + std::string(text) + "\": " + std::string(why));
  };
  const auto colon = text.find("://");
  if (colon == std::string_view::npos || colon == 0) return fail("expected scheme://host");
  Url url;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = text[i];
    if (!(is_alpha(c) || (i > 0 && (is_digit(c) || c == '+' || c == '-' || c == '.')))) {
      return fail("invalid scheme");
    }
    url.scheme.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
  }
  std::string_view rest = text.substr(colon + 3);
  const auto slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  url.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  if (auto port_colon = authority.rfind(':'); port_colon != std::string_view::npos) {
    const auto port_text = authority.substr(port_colon + 1);
    std::uint16_t port = 0;
    const auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(),
                                           port);
    // Parsing into a 16-bit value makes ports above 65535 fail as out of range. An empty port, as
    // in "host:", is refused explicitly.
    if (port_text.empty() || ec != std::errc() || end != port_text.data() + port_text.size()) {
      return fail("invalid port");
    }
    url.port = port;
    authority = authority.substr(0, port_colon);
  }
  if (authority.empty()) return fail("empty host");
  for (char c : authority) {
    if (!(is_alpha(c) || is_digit(c) || c == '-' || c == '.')) return fail("invalid host");
  }
  url.host = std::string(authority);
  return url;
}

std::string Url::to_string() const {
  std::string text = scheme + "://" + host;
  if (port) text += ":" + std::to_string(*port);
  return text + path;
}

RgbaImage default_window_icon() { return RgbaImage{detail::kWindowIcon32, 32, 32}; }

AppContext build_app_context() {
  AppConfiguration config;
  config.product_name = "Orlune Configurator";
  config.version = "1.0.0";
  config.identifier = "com.orlune.configurator";

  // Every setting not assigned here keeps the window layer's own default (see WindowSettings).
  WindowSettings window;
  window.label = "main";
  window.url = "index.html";
  window.width = 1200.0;
  window.height = 800.0;
  // Below this the page's layout no longer holds (the header's actions with the issue panel open).
  window.minWidth = 1100.0;
  window.minHeight = 500.0;
  window.title = "Orlune Configurator";
  config.app.windows.push_back(std::move(window));

  config.build.frontend_dist = "../dist";
  config.build.dev_url = Url::parse("http://localhost:1420");
  config.bundle.icon = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                        "icons/icon.icns", "icons/icon.ico"};

  PackageInfo package_info;
  package_info.name = config.product_name;
  // Parsed on its own while config.version stays a plain string, so the two literals must be
  // edited together to stay equal.
  package_info.version = SemVer::parse("1.0.0");
  package_info.authors = "you";
  package_info.description = "A desktop application template for WebKitGTK";
  package_info.package_name = "orlune-configurator";

  // The manifests first, then the table their grants resolve to; both go to the permission check.
  PermissionState permission_state;
  permission_state.manifests = permission_manifests();
  permission_state.table = build_command_permission_table();

  return AppContext{
      .config = std::move(config),
      .package_info = std::move(package_info),
      .assets = embedded_assets(),
      .default_window_icon = default_window_icon(),
      .app_icon = std::nullopt,
      .permission_state = std::move(permission_state),
      .page_pattern = PagePattern::Plain,
      .global_api_scripts = {},
  };
}

AppContext context_thread_body() { return build_app_context(); }

}  // namespace orlune::context
