/*
 * Answers a page request from the embedded asset table. request_path reduces the URL to a relative
 * path, and candidate_keys turns that path into normalised keys tried in a fixed order.
 * serve_asset returns the first key the table can decode, typed by content_type. HTML bodies are
 * rewritten through utf8_lossy before sending.
 */
#include <exception>
#include <new>

#include "orlune/context/asset_table.h"
#include "orlune/context/text.h"

namespace orlune::context {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string request_path(std::string_view url, std::string_view origin) {
  if (auto cut = url.find_first_of("?#"); cut != std::string_view::npos) url = url.substr(0, cut);
  std::string_view path;
  if (url.starts_with(origin)) path = url.substr(origin.size());
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = percent_decode_lossy(path);
  if (decoded.empty()) return "index.html";
  if (decoded.front() == '/') decoded.erase(0, 1);
  return decoded;
}

// Produces one leading '/', collapses runs of '/' or '\\', drops "." and keeps ".." as a
// component. "a//./b\\c" becomes "/a/b/c", "C:/x" stays "C:/x", and empty input becomes "/".
std::string asset_key(std::string_view candidate) {
  std::string key;
  key.reserve(candidate.size() + 1);
  // A drive prefix counts only in front of a root ("C:/x"); "C:x" is an ordinary name.
  if (candidate.size() >= 3 && is_ascii_alpha(candidate[0]) && candidate[1] == ':' &&
      is_separator(candidate[2])) {
    key.append(candidate.substr(0, 2));
    candidate.remove_prefix(2);
  }
  key.push_back('/');
  std::size_t i = 0;
  while (i < candidate.size()) {
    while (i < candidate.size() && is_separator(candidate[i])) ++i;
    std::size_t end = i;
    while (end < candidate.size() && !is_separator(candidate[end])) ++end;
    const std::string_view component = candidate.substr(i, end - i);
    i = end;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      key.append("../");
    } else {
      key.append(component).push_back('/');
    }
  }
  if (key != "/") key.pop_back();
  return key;
}

// For "settings" the order is "/settings", "/settings.html", "/settings/index.html", then
// "/index.html". A path with no match therefore gets the index page whenever the table has one.
std::vector<std::string> candidate_keys(std::string_view path) {
  const std::string p(path);
  return {asset_key(p), asset_key(p + ".html"), asset_key(p + "/index.html"),
          asset_key("index.html")};
}

AssetResponse serve_asset(const AssetTable& table, std::string_view url, std::string_view origin) {
  const std::string path = request_path(url, origin);
  // Error answers carry status 500, a plain-text body holding the reason, and the same
  // Access-Control-Allow-Origin header as a success.
  auto not_found = [&](std::string_view reason) {
    AssetResponse response;
    response.status = 500;
    response.headers = {{"Content-Type", "text/plain"},
                        {"Access-Control-Allow-Origin", std::string(origin)}};
    response.body.assign(reason.begin(), reason.end());
    return response;
  };
  try {
    // table.get decompresses, so an entry that is present but undecodable also yields nullopt, and
    // the next candidate is tried.
    for (const auto& key : candidate_keys(path)) {
      auto bytes = table.get(key);
      if (!bytes) continue;
      if (key.ends_with(".html")) {
        const std::string text = utf8_lossy(
            std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        bytes->assign(text.begin(), text.end());
      }
      AssetResponse response;
      response.status = 200;
      // The type comes from the request path, not the matched key. "settings" served from
      // "/settings.html" is therefore typed by sniffing its bytes.
      response.headers = {{"Access-Control-Allow-Origin", std::string(origin)},
                          {"Content-Type", std::string(content_type(path, *bytes))}};
      response.body = std::move(*bytes);
      return response;
    }
    return not_found("asset not found: " + path);
  } catch (const std::bad_alloc&) {
    throw;  // out of memory ends the process; it is not an answer
  } catch (const std::exception& error) {
    // Any other std::exception thrown while looking up or converting an asset becomes an error
    // response whose body is its message.
    return not_found(error.what());
  }
}

}  // namespace orlune::context
