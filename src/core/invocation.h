// One command call as a handler sees it, and what a handler answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace orlune {

using Json = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;

// The arguments body: a JSON value (content type application/json, or every posted message),
// or the raw bytes of an application/octet-stream request.
using Body = std::variant<Json, Bytes>;

// Request headers in the order received. Names compare without regard to ASCII case, as HTTP
// header names do; the page sends them in lower case anyway.
class Headers {
 public:
  Headers() = default;
  explicit Headers(std::vector<std::pair<std::string, std::string>> fields)
      : fields_(std::move(fields)) {}

  void add(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
  }
  // First value under `name`, or null.
  [[nodiscard]] const std::string* find(std::string_view name) const;
  [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& fields() const {
    return fields_;
  }

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

// Scope entries as the permission table stores them; the owning service gives them meaning
// ({"path": ...} for fs, {"url": ...} for the opener).
struct ScopeEntries {
  std::vector<Json> allow;
  std::vector<Json> deny;
};

struct Invocation {
  std::string key;      // the command key exactly as sent ("plugin:fs|exists", "greet")
  std::string command;  // for a service: the name after "|"; for the app's own commands: the key
  Body body = Json::object();
  Headers headers;
  std::string window_label;    // calling window ("main")
  std::string webview_label;   // calling web view ("main")
  std::string page_url;        // URL of the calling page (Origin header, or the view's URL)
  ScopeEntries command_scope;  // scopes named by the grants that matched (empty here)
};

// What a command answers: a JSON result, a raw result, or an error text (sent to the page as a
// JSON string with the "error" status).
class Outcome {
 public:
  static Outcome json(Json value) { return Outcome{std::move(value)}; }
  static Outcome bytes(Bytes value) { return Outcome{std::move(value)}; }
  static Outcome error(std::string text) { return Outcome{Error{std::move(text)}}; }

  struct Error {
    std::string text;
  };
  using Value = std::variant<Json, Bytes, Error>;

  [[nodiscard]] bool is_error() const { return std::holds_alternative<Error>(value_); }
  [[nodiscard]] const Value& value() const& { return value_; }
  [[nodiscard]] Value&& value() && { return std::move(value_); }

 private:
  explicit Outcome(Value v) : value_(std::move(v)) {}
  Value value_;
};

}  // namespace orlune
