// Shared fixtures of the services' tests: a temporary folder and calls as the channel makes them.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "core/invocation.h"

namespace orlune::services::testing {

// A fresh folder under TMPDIR (resolved, so expectations can name its real path), removed at
// the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orlune-services-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    path_ = std::filesystem::canonical(pattern).string();
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Names parameterised cases after their `name` member.
struct ParamName {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    return info.param.name;
  }
};

inline std::string operator/(const std::string& folder, std::string_view name) {
  return folder + "/" + std::string(name);
}
inline std::string operator/(const TempDir& dir, std::string_view name) {
  return dir.path() / name;
}

inline void write_file(const std::string& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void make_dir(const std::string& path) { std::filesystem::create_directories(path); }

inline void make_link(const std::string& target, const std::string& link) {
  std::filesystem::create_symlink(target, link);
}

inline Invocation json_call(std::string command, Json body) {
  Invocation call;
  call.command = std::move(command);
  call.key = "plugin:fs|" + call.command;
  call.body = std::move(body);
  call.window_label = "main";
  call.webview_label = "main";
  call.page_url = "orlune://localhost/index.html";
  return call;
}

// "plugin:fs|write_text_file" as the page's wrapper sends it: the text as raw bytes, the path
// URI-encoded in a header, options "undefined".
inline Invocation write_call(std::string path_header, Body body,
                             std::string options_header = "undefined") {
  Invocation call = json_call("write_text_file", Json::object());
  call.body = std::move(body);
  call.headers.add("path", std::move(path_header));
  call.headers.add("options", std::move(options_header));
  return call;
}

inline Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

inline std::string error_of(const Outcome& o) {
  auto* e = std::get_if<Outcome::Error>(&o.value());
  return e ? e->text : "<not an error>";
}

inline Json json_of(const Outcome& o) {
  auto* j = std::get_if<Json>(&o.value());
  return j ? *j : Json("<not a JSON answer>");
}

inline std::string text_of_bytes(const Outcome& o) {
  auto* b = std::get_if<Bytes>(&o.value());
  return b ? std::string(b->begin(), b->end()) : "<not a bytes answer>";
}

}  // namespace orlune::services::testing
