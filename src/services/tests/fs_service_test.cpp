// The file commands on a real temporary folder: the scope test, each command's answers and
// every failure text, and system-call failures injected through the seam.
#include "services/fs_service.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <thread>

#include "core/testing/fake_host.h"
#include "orlune/context/text.h"
#include "services/fs_paths.h"
#include "test_support.h"

namespace orlune::services {
namespace {

using namespace orlune::services::testing;

// Makes chosen system calls fail with a chosen errno; everything else is the real call.
struct FaultySys : Sys {
  // A substring test: "zone.json" also matches the hidden ".zone.json." temporaries, and ".tmp"
  // matches every temporary a save opens.
  std::string open_match;  // fail the opens whose path contains this
  int open_errno = 0;
  // Each successful write subtracts what it wrote, and a write is cut to what is left; with 4096
  // and a 100000-byte save, at most 4096 bytes land and the write after the budget hits zero
  // returns -1. SIZE_MAX is never decremented, so it stays unlimited.
  std::size_t write_budget = SIZE_MAX;  // bytes written before writes fail
  int write_errno = 0;
  int read_errno = 0;
  std::size_t read_cap = SIZE_MAX;  // most bytes one read returns
  std::function<void()> on_read;    // runs before every read
  // Fails every fstat, so the reader cannot learn the file's size from it.
  int fstat_errno = 0;
  // Hits folders too: a folder's sync falls through to this check when dir_fsync_errno is zero.
  int fsync_errno = 0;
  // Fails before the real rename, so both names stay as they were and nothing is logged.
  int rename_errno = 0;
  // Spares names with ".tmp", so a save's removal of its own temporary still goes through.
  int unlink_errno = 0;
  int close_errno = 0;             // closing a temporary file fails (it is closed all the same)
  int dir_open_errno = 0;          // opening a folder fails
  int dir_fsync_errno = 0;         // syncing a folder fails
  std::function<void()> on_write;  // runs before every write
  long name_max = 0;               // what pathconf answers for _PC_NAME_MAX; 0: the system's

  // What the write did to the folder, in order: "rename <to>" and "sync-dir <folder>".
  std::vector<std::string> log() {
    // The log is copied out under the lock because a second thread's save may append while a test
    // reads it.
    std::lock_guard lock(mutex);
    return log_;
  }

  int open(const char* path, int flags, mode_t mode) override {
    // The injected open failures return before the real call, so no file is made and there is no
    // descriptor to close.
    if (open_errno && std::string_view(path).find(open_match) != std::string_view::npos) {
      errno = open_errno;
      return -1;
    }
    // Only opens that pass O_DIRECTORY count as folder opens here.
    if (dir_open_errno && (flags & O_DIRECTORY)) {
      errno = dir_open_errno;
      return -1;
    }
    const int fd = Sys::open(path, flags, mode);
    std::lock_guard lock(mutex);
    // Folder descriptors are kept so fsync can tell a folder's sync from a file's; temporaries,
    // known by ".tmp" in the path, so close can fail only them and temps_opened can report each
    // one.
    if (fd >= 0 && (flags & O_DIRECTORY)) folders_[fd] = path;
    if (fd >= 0 && std::string_view(path).find(".tmp") != std::string_view::npos) {
      temps_[fd] = path;
      temps_opened_.emplace_back(path);
    }
    return fd;
  }
  int close(int fd) override {
    bool temp;
    {
      std::lock_guard lock(mutex);
      // The number's bookkeeping is dropped before the real close, since once closed the number
      // can be handed to another thread's open and recorded afresh.
      temp = temps_.erase(fd) > 0;
      folders_.erase(fd);
    }
    const int rc = Sys::close(fd);
    if (close_errno && temp) {
      errno = close_errno;
      return -1;
    }
    return rc;
  }
  ssize_t write(int fd, const void* buf, std::size_t count) override {
    // on_write runs even for a write that then fails, so a test can pause a save inside its first
    // write.
    if (on_write) on_write();
    if (write_errno && write_budget == 0) {
      errno = write_errno;
      return -1;
    }
    const std::size_t n = std::min(count, write_budget);
    const ssize_t done = Sys::write(fd, buf, n);
    if (done > 0 && write_budget != SIZE_MAX) write_budget -= static_cast<std::size_t>(done);
    return done;
  }
  ssize_t read(int fd, void* buf, std::size_t count) override {
    // on_read runs before the injected failure too, so a file can be changed under a read whatever
    // the outcome.
    if (on_read) on_read();
    if (read_errno) {
      errno = read_errno;
      return -1;
    }
    // read_cap makes reads short, so the caller has to read again to get the rest.
    return Sys::read(fd, buf, std::min(count, read_cap));
  }
  int fstat(int fd, struct stat* st) override {
    if (fstat_errno) {
      errno = fstat_errno;
      return -1;
    }
    return Sys::fstat(fd, st);
  }
  int fsync(int fd) override {
    {
      std::lock_guard lock(mutex);
      // A folder's sync is logged before any injected failure, so the log shows every folder sync
      // tried, failed or not.
      if (auto it = folders_.find(fd); it != folders_.end()) {
        log_.push_back("sync-dir " + it->second);
        if (dir_fsync_errno) {
          errno = dir_fsync_errno;
          return -1;
        }
      }
    }
    if (fsync_errno) {
      errno = fsync_errno;
      return -1;
    }
    return Sys::fsync(fd);
  }
  int rename(const char* from, const char* to) override {
    if (rename_errno) {
      errno = rename_errno;
      return -1;
    }
    const int rc = Sys::rename(from, to);
    std::lock_guard lock(mutex);
    // Only a rename that succeeded is logged, so the log records what changed in the folder.
    if (rc == 0) log_.push_back("rename " + std::string(to));
    return rc;
  }
  long pathconf(const char* path, int name) override {
    // A negative name_max such as -1 is returned as it is, which is what pathconf answers when a
    // limit is unknown.
    if (name == _PC_NAME_MAX && name_max != 0) return name_max;
    return Sys::pathconf(path, name);
  }
  // The temporaries this write opened, in order.
  std::vector<std::string> temps_opened() {
    std::lock_guard lock(mutex);
    return temps_opened_;
  }
  int unlink(const char* path) override {
    // The write's own clean-up of its temporary file is never the injected failure.
    if (unlink_errno && std::string_view(path).find(".tmp") == std::string_view::npos) {
      errno = unlink_errno;
      return -1;
    }
    return Sys::unlink(path);
  }

 private:
  // Guards the maps and logs, which the concurrent-save test reaches from two threads.
  std::mutex mutex;
  // Keyed by descriptor number: open adds, close erases.
  std::map<int, std::string> folders_, temps_;
  std::vector<std::string> log_, temps_opened_;
};

// Each test gets its own temporary directory with an empty proj folder and an empty scope, so
// nothing is reachable until the test picks.
class fs_service_test : public ::testing::Test {
 protected:
  fs_service_test()
      : scope(std::make_shared<FileScope>(sys)), fs(host, scope, sys), proj(tmp / "proj") {
    make_dir(proj);
  }

  void pick(const std::string& folder, bool recursive = false) {
    // Non-recursive by default: the folder and its direct entries only, as the scope tests show.
    scope->allow_directory(folder, recursive);
  }
  Outcome exists(const std::string& path) {
    // Each helper builds one call with the path as its argument and hands it to the matching
    // service method, returning the answer for the test to inspect.
    auto call = json_call("exists", {{"path", path}});
    return fs.exists(call);
  }
  Outcome read(const std::string& path) {
    auto call = json_call("read_text_file", {{"path", path}});
    return fs.read_text_file(call);
  }
  Outcome write(const std::string& path, std::string_view text) {
    // write sends the text as a bytes payload; its path travels in the call's header, not the
    // body.
    auto call = write_call(path, bytes_of(text));
    return fs.write_text_file(call);
  }
  Outcome remove(const std::string& path, const Json& options = nullptr) {
    Json body = {{"path", path}};
    // The options key is sent only when given, so a plain remove carries none at all.
    if (!options.is_null()) body["options"] = options;
    auto call = json_call("remove", body);
    return fs.remove(call);
  }
  // Names are sorted so tests compare against fixed lists whatever order the folder lists them in;
  // hidden names sort before letters since "." comes first.
  std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  FaultySys sys;
  orlune::testing::FakeHost host;
  TempDir tmp;
  std::shared_ptr<FileScope> scope;
  FsService fs;
  std::string proj;
};

// --- The scope test -------------------------------------------------------------------------

TEST_F(fs_service_test, nothing_is_reachable_before_a_pick) {
  // A fresh fixture has picked nothing, so both a path in proj and the root are refused, each
  // echoed as sent.
  EXPECT_EQ(error_of(exists(proj / "zones.config.json")),
            "forbidden path: " + (proj / "zones.config.json"));
  EXPECT_EQ(error_of(exists("/")), "forbidden path: /");
}

// The request is built from proj at run time, because each test's temporary directory differs.
struct ScopeCase {
  const char* name;
  std::string (*path)(const std::string& proj);
  bool reachable;
};

class fs_scope_test : public fs_service_test, public ::testing::WithParamInterface<ScopeCase> {};

// The tree gives each row something to aim at: a direct file, a file one level down, a file
// outside, and links in proj to that file, to an absent outside name, to the inside file and to
// tmp itself.
TEST_P(fs_scope_test, a_pick_reaches_the_folder_and_its_direct_entries) {
  make_dir(proj / "sub");
  write_file(proj / "zones.config.json", "{}");
  write_file(proj / "sub/x.json", "{}");
  write_file(tmp / "outside.json", "secret");
  make_link(tmp / "outside.json", proj / "to-outside");
  make_link(tmp / "not-yet.json", proj / "dangling");
  make_link(proj / "zones.config.json", proj / "to-inside");
  make_link(tmp.path(), proj / "up");
  pick(proj);

  const std::string path = GetParam().path(proj);
  auto answer = exists(path);
  if (GetParam().reachable) {
    // The error is streamed on failure so a wrong refusal shows its reason; reachable rows need
    // only no error, as absent_entry has no file.
    EXPECT_FALSE(answer.is_error()) << error_of(answer);
  } else {
    EXPECT_EQ(error_of(answer), "forbidden path: " + path);
  }
}

// Rows worked for a folder "/t/proj": doubled_slash and dot_component both reach
// "/t/proj/zones.config.json"; backslash_is_a_name asks for "/t/proj\zones.config.json", an entry
// of tmp; sibling_prefix "/t/projx/..." shares characters, not the folder;
// dangling_link_to_outside is refused though its target does not exist yet.
INSTANTIATE_TEST_SUITE_P(
    cases, fs_scope_test,
    ::testing::Values(
        ScopeCase{"folder", [](const std::string& p) { return p; }, true},
        ScopeCase{"entry", [](const std::string& p) { return p + "/zones.config.json"; }, true},
        ScopeCase{"absent_entry", [](const std::string& p) { return p + "/new.json"; }, true},
        ScopeCase{"trailing_slash", [](const std::string& p) { return p + "/"; }, true},
        ScopeCase{"entry_with_trailing_slash",
                  [](const std::string& p) { return p + "/zones.config.json/"; }, true},
        ScopeCase{"doubled_slash", [](const std::string& p) { return p + "//zones.config.json"; },
                  true},
        ScopeCase{"dot_component", [](const std::string& p) { return p + "/./zones.config.json"; },
                  true},
        ScopeCase{"sub_folder_entry", [](const std::string& p) { return p + "/sub/x.json"; },
                  false},
        ScopeCase{"backslash_is_a_name",
                  [](const std::string& p) { return p + "\\zones.config.json"; }, false},
        ScopeCase{"sibling_prefix", [](const std::string& p) { return p + "x/zones.config.json"; },
                  false},
        ScopeCase{"parent", [](const std::string& p) { return p.substr(0, p.rfind('/')); }, false},
        ScopeCase{"link_to_outside", [](const std::string& p) { return p + "/to-outside"; }, false},
        ScopeCase{"dangling_link_to_outside", [](const std::string& p) { return p + "/dangling"; },
                  false},
        ScopeCase{"link_to_inside", [](const std::string& p) { return p + "/to-inside"; }, true},
        ScopeCase{"through_a_folder_link",
                  [](const std::string& p) { return p + "/up/outside.json"; }, false}),
    ParamName());

TEST_F(fs_service_test, a_dot_dot_component_is_refused_even_inside_the_scope) {
  make_dir(proj / "sub");
  pick(proj);
  // The ".." would resolve to proj/zones.config.json, a reachable entry, so the refusal comes from
  // the component itself.
  const std::string path = proj + "/sub/../zones.config.json";
  const std::string expected =
      "invalid args `path` for command `exists`: invalid value: string \"" + path +
      "\", expected Unsafe PathBuf: cannot traverse directory, rewrite the path without the use "
      "of `../`";
  // exists takes the path as a JSON argument, so the check's text is wrapped as an invalid value
  // of `path`; write takes it from a header and answers the check's text bare.
  EXPECT_EQ(error_of(exists(path)), expected);
  auto w = write(path, "x");
  EXPECT_EQ(error_of(w),
            "Unsafe PathBuf: cannot traverse directory, rewrite the path without the use of `../`");
}

TEST_F(fs_service_test, a_folder_name_with_wildcards_matches_only_itself) {
  const std::string odd = tmp / "a*[1]?";
  const std::string look_alike = tmp / "abc[1]x";
  make_dir(odd);
  make_dir(look_alike);
  // Both folders exist, so the difference in answers comes from the scope alone: only the picked
  // name, taken literally, reaches its entries.
  pick(odd);
  EXPECT_EQ(json_of(exists(odd + "/zones.config.json")), false);
  EXPECT_EQ(error_of(exists(look_alike + "/zones.config.json")),
            "forbidden path: " + look_alike + "/zones.config.json");
}

TEST_F(fs_service_test, a_second_pick_keeps_the_first) {
  const std::string other = tmp / "other";
  make_dir(other);
  pick(proj);
  pick(other);
  // Both answer false, which is an answer, so the first pick survives the second.
  EXPECT_EQ(json_of(exists(proj / "zones.config.json")), false);
  EXPECT_EQ(json_of(exists(other / "zones.config.json")), false);
}

TEST_F(fs_service_test, a_picked_link_reaches_its_target_folder) {
  const std::string link = tmp / "link";
  make_link(proj, link);
  write_file(proj / "zones.config.json", "{}");
  pick(link);
  // The pick reaches the file by the link's name and by the target's real name alike.
  EXPECT_EQ(json_of(exists(link + "/zones.config.json")), true);
  EXPECT_EQ(json_of(exists(proj / "zones.config.json")), true);
}

// A link inside the folder that names itself followed by thousands of components: following it
// stops at the loop limit, and what is left is appended as named, once, not copied per component.
TEST_F(fs_service_test, a_self_naming_link_with_a_long_tail_is_answered_as_named) {
  std::string tail;
  // 2045 repeats of "a/" make 4090 bytes, and the target begins with "l/", the link's own name, so
  // every follow of the link meets it again at the front.
  for (int i = 0; i < 2045; ++i) tail += "a/";
  make_link("l/" + tail, proj / "l");
  pick(proj);
  const std::string path = proj / "l/zones.config.json";
  const std::string resolved = resolve_links(real_sys(), path);
  // rfind at position 0 is a starts-with test: proj, "/l/", then the first 40 bytes of the tail.
  EXPECT_EQ(resolved.rfind(proj + "/l/" + tail.substr(0, 40), 0), 0u);
  EXPECT_TRUE(resolved.ends_with("/a/zones.config.json"));
  // The resolved path is thousands of levels below a non-recursive pick, so exists refuses it,
  // naming the path as sent.
  EXPECT_EQ(error_of(exists(path)), "forbidden path: " + path);
}

TEST_F(fs_service_test, a_recursive_grant_reaches_every_depth) {
  make_dir(proj / "a/b");
  write_file(proj / "a/b/c.json", "{}");
  // recursive lets the grant reach c.json two folders below proj.
  pick(proj, /*recursive=*/true);
  EXPECT_EQ(json_of(exists(proj / "a/b/c.json")), true);
}

TEST_F(fs_service_test, the_tables_fs_scope_is_applied_beside_the_picked_folders) {
  // Going by the answers, the first list reaches tmp's entries without any pick, and the second
  // keeps tmp/denied refused even once tmp itself is picked, so a denial outranks a pick.
  host.scopes["fs"] = ScopeEntries{{Json{{"path", tmp.path() + "/*"}}},
                                   {Json{{"path", tmp / "denied"}}}};
  EXPECT_EQ(json_of(exists(tmp / "zones.config.json")), false);
  pick(tmp.path());
  EXPECT_EQ(error_of(exists(tmp / "denied")), "forbidden path: " + (tmp / "denied"));
}

// --- Arguments -------------------------------------------------------------------------------

struct ArgCase {
  // body is the whole payload the row sends, JSON or raw bytes; expected is the exact error text.
  const char* name;
  Body body;
  std::string expected;
};

class fs_args_test : public fs_service_test, public ::testing::WithParamInterface<ArgCase> {};

TEST_P(fs_args_test, refuses_unreadable_arguments) {
  // json_call is given a null body only to build the call; the row's body then replaces it, which
  // is how a Bytes payload gets in.
  auto call = json_call("exists", nullptr);
  call.body = GetParam().body;
  EXPECT_EQ(error_of(fs.exists(call)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    cases, fs_args_test,
    ::testing::Values(
        ArgCase{
            "missing", Json::object(),
            "invalid args `path` for command `exists`: command exists missing required key path"},
        ArgCase{
            "not_an_object", Json::array(),
            "invalid args `path` for command `exists`: command exists missing required key path"},
        ArgCase{
            "number", Json{{"path", 5}},
            "invalid args `path` for command `exists`: invalid type: integer `5`, expected a string"},
        ArgCase{"bytes", Bytes{1, 2},
                "invalid args `path` for command `exists`: command exists expected a value for key "
                "path but the IPC call used a bytes payload"},
        ArgCase{"other_url", Json{{"path", "https://example.com/x"}}, "URL is not a valid path"},
        ArgCase{"remote_file_url", Json{{"path", "file://server/share/x"}},
                "URL is not a valid path"},
        ArgCase{"drive_letter_is_a_path", Json{{"path", "C:/x"}}, "forbidden path: C:/x"},
        ArgCase{
            "options_not_a_map", Json{{"path", "/x"}, {"options", 3}},
            "invalid args `options` for command `exists`: invalid type: integer `3`, expected a map"},
        ArgCase{"unknown_base_dir", Json{{"path", "x"}, {"options", {{"baseDir", 11}}}},
                "unknown path"}),
    ParamName());

TEST_F(fs_service_test, a_file_url_names_its_path) {
  write_file(proj / "zones.config.json", "{}");
  pick(proj);
  EXPECT_EQ(json_of(exists("file://" + proj + "/zones.config.json")), true);
  // localhost and an empty host both name a local path, and %2E decodes to ".", so both calls
  // reach zones.config.json.
  EXPECT_EQ(json_of(exists("file://localhost" + proj + "/zones%2Econfig.json")), true);
}

TEST_F(fs_service_test, a_base_directory_is_joined_before_the_scope_test) {
  // The base directory is found through HOME; later tests in this process get theirs back.
  const char* home = std::getenv("HOME");
  const std::optional<std::string> saved = home ? std::optional<std::string>(home) : std::nullopt;
  // Restore holds a reference to saved, which outlives it in this body, and its destructor puts
  // HOME back however the test ends.
  struct Restore {
    const std::optional<std::string>& saved;
    ~Restore() {
      if (saved) {
        ::setenv("HOME", saved->c_str(), 1);
      } else {
        ::unsetenv("HOME");
      }
    }
  } restore{saved};
  ::setenv("HOME", proj.c_str(), 1);
  write_file(proj / "zones.config.json", "{}");
  pick(proj);
  // The relative name is joined to the base directory, proj through HOME, before the scope is
  // asked, so the pick of proj covers it and the answer is true.
  auto call = json_call("exists", {{"path", "zones.config.json"}, {"options", {{"baseDir", 21}}}});
  EXPECT_EQ(json_of(fs.exists(call)), true);
}

// --- exists ----------------------------------------------------------------------------------

TEST_F(fs_service_test, exists_answers_whether_the_path_is_there) {
  write_file(proj / "zones.config.json", "{}");
  pick(proj);
  EXPECT_EQ(json_of(exists(proj / "zones.config.json")), true);
  // An absent direct entry is answered false, not refused.
  EXPECT_EQ(json_of(exists(proj / "absent.json")), false);
  // The picked folder itself counts as reachable and present.
  EXPECT_EQ(json_of(exists(proj)), true);
  // An embedded NUL byte in the name gives false instead of an error.
  EXPECT_EQ(json_of(exists(proj + "/a" + std::string(1, '\0') + "b")), false);
}

// --- read_text_file --------------------------------------------------------------------------

TEST_F(fs_service_test, read_answers_the_bytes_unchanged) {
  // Bytes outside ASCII, including ones that are not valid UTF-8, must come back untouched: the
  // read does no decoding.
  const std::string bytes = std::string("\xEF\xBB\xBF{\"a\":\"\xFF\xFE\"}\n", 13);
  write_file(proj / "zones.config.json", bytes);
  pick(proj);
  EXPECT_EQ(text_of_bytes(read(proj / "zones.config.json")), bytes);
}

// The bytes go straight into a buffer sized from the file: whatever the reads return and
// however the file changes under them, the answer holds exactly what was read, up to its end.
struct ReadCase {
  const char* name;
  std::size_t size;                // bytes in the file before the read
  std::size_t read_cap;            // most bytes one read returns
  std::size_t grow;                // bytes appended before the first read
  std::optional<std::size_t> cut;  // or the size the file is cut to before the first read
  bool size_unknown;               // fstat fails: the buffer cannot be sized up front
  std::size_t expected;            // bytes answered
};

class fs_read_test : public fs_service_test, public ::testing::WithParamInterface<ReadCase> {};

// The file holds the first `size` bytes of a repeating a-to-z text; the hook then grows it to the
// whole text or cuts it before the first read, and the answer must equal the text's first
// `expected` bytes.
TEST_P(fs_read_test, answers_what_the_file_holds_when_read) {
  const ReadCase& c = GetParam();
  const std::string path = proj / "zone.json";
  std::string text;
  for (std::size_t i = 0; i < c.size + c.grow; ++i) text.push_back(static_cast<char>('a' + i % 26));
  write_file(path, std::string_view(text).substr(0, c.size));
  pick(proj);
  bool changed = false;
  // changed makes the hook act on the first read only; an ASSERT inside returns from the lambda
  // alone, though its failure is still recorded.
  sys.on_read = [&] {
    if (changed) return;
    changed = true;
    if (c.grow > 0) write_file(path, text);
    if (c.cut) {
      ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(*c.cut)), 0);
    }
  };
  sys.read_cap = c.read_cap;
  // With fstat failing the size is unknown, yet all 150000 bytes must still come back, in reads of
  // at most 999 bytes in the short-read row.
  if (c.size_unknown) sys.fstat_errno = EIO;

  const Outcome answer = read(path);
  ASSERT_FALSE(answer.is_error()) << error_of(answer);
  EXPECT_EQ(text_of_bytes(answer), text.substr(0, c.expected));
}

constexpr std::size_t kAll = SIZE_MAX;

// grows_by_a_byte: a 5000-byte file becomes 5001 before the first read, and all 5001 come back,
// past the size it had before; grows_many_times_over: 5000 + 200000 = 205000 bytes, read at most
// 4096 at a time; shrinks: cut to 3 bytes, 3 answered.
INSTANTIATE_TEST_SUITE_P(
    cases, fs_read_test,
    ::testing::Values(ReadCase{"empty", 0, kAll, 0, {}, false, 0},
                      ReadCase{"whole", 5000, kAll, 0, {}, false, 5000},
                      ReadCase{"short_reads", 5000, 7, 0, {}, false, 5000},
                      ReadCase{"grows_by_a_byte", 5000, kAll, 1, {}, false, 5001},
                      ReadCase{"grows_many_times_over", 5000, 4096, 200000, {}, false, 205000},
                      ReadCase{"shrinks", 5000, kAll, 0, 3, false, 3},
                      ReadCase{"shrinks_to_nothing", 5000, 100, 0, 0, false, 0},
                      ReadCase{"size_unknown", 150000, kAll, 0, {}, true, 150000},
                      ReadCase{"size_unknown_short_reads", 150000, 999, 0, {}, true, 150000}),
    ParamName());
// PrintTo lets gtest print a case by its name alone.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

TEST_F(fs_service_test, read_failures_name_the_path_and_the_system_error) {
  make_dir(proj / "folder.json");
  write_file(proj / "locked.json", "x");
  pick(proj);
  // An absent file fails at open with ENOENT.
  EXPECT_EQ(error_of(read(proj / "absent.json")), "failed to open file at path: " + proj +
                                                      "/absent.json with error: No such file or "
                                                      "directory (os error 2)");
  // A folder opens but fails at the read with EISDIR, so the text says "read file as text" rather
  // than "open".
  EXPECT_EQ(error_of(read(proj / "folder.json")), "failed to read file as text at path: " + proj +
                                                      "/folder.json with error: Is a "
                                                      "directory (os error 21)");
  sys.open_match = "locked.json";
  sys.open_errno = EACCES;
  EXPECT_EQ(error_of(read(proj / "locked.json")), "failed to open file at path: " + proj +
                                                      "/locked.json with error: Permission denied "
                                                      "(os error 13)");
  // open_errno is cleared first, so the next call opens and reaches the injected read failure.
  sys.open_errno = 0;
  sys.read_errno = EIO;
  EXPECT_EQ(error_of(read(proj / "locked.json")), "failed to read file as text at path: " + proj +
                                                      "/locked.json with error: "
                                                      "Input/output error (os error 5)");
}

// --- write_text_file -------------------------------------------------------------------------

TEST_F(fs_service_test, write_creates_or_replaces_the_whole_file) {
  pick(proj);
  // A write answers JSON null; the second, shorter write leaves no tail of the first, and no
  // temporary stays beside the file.
  EXPECT_EQ(json_of(write(proj / "zones.config.json", "{\n  \"zones\": []\n}")), nullptr);
  EXPECT_EQ(read_file(proj / "zones.config.json"), "{\n  \"zones\": []\n}");
  EXPECT_EQ(json_of(write(proj / "zones.config.json", "{}")), nullptr);
  EXPECT_EQ(read_file(proj / "zones.config.json"), "{}");
  EXPECT_EQ(entries(proj), std::vector<std::string>{"zones.config.json"});
}

TEST_F(fs_service_test, write_keeps_the_old_files_permissions) {
  write_file(proj / "zone.json", "old");
  std::filesystem::permissions(proj / "zone.json", std::filesystem::perms(0640));
  pick(proj);
  // The replacement keeps 0640 although the save renames a new file into place.
  ASSERT_EQ(json_of(write(proj / "zone.json", "new")), nullptr);
  EXPECT_EQ(std::filesystem::status(proj / "zone.json").permissions(),
            std::filesystem::perms(0640));
}

TEST_F(fs_service_test, write_reads_the_path_header_percent_encoded) {
  const std::string folder = tmp / "é dossier";
  make_dir(folder);
  pick(folder);
  // The path header is percent-decoded: tmp's path loses its leading "/" to substr(1) because
  // "%2F" supplies it, "%C3%A9" is the two bytes of the folder's first character and "%20" a
  // space, giving folder/zone 1.json.
  auto call = write_call("%2F" + tmp.path().substr(1) + "%2F%C3%A9%20dossier%2Fzone%201.json",
                         bytes_of("x"));
  EXPECT_EQ(json_of(fs.write_text_file(call)), nullptr);
  EXPECT_EQ(read_file(folder / "zone 1.json"), "x");
}

TEST_F(fs_service_test, write_takes_a_json_array_body_as_byte_values) {
  pick(proj);
  // 104 and 105 give "h" and "i", 289 gives "!" as 256 + 33 does, and -1, "x", 1.5 and null add no
  // byte, so three bytes land.
  auto call = write_call(proj / "a.json", Json::array({104, 105, 256 + 33, -1, "x", 1.5, nullptr}));
  EXPECT_EQ(json_of(fs.write_text_file(call)), nullptr);
  EXPECT_EQ(read_file(proj / "a.json"), "hi!");
}

TEST_F(fs_service_test, write_options_header_is_used_only_when_it_reads_as_options) {
  write_file(proj / "log.txt", "a");
  pick(proj);
  // The options header rides beside the path header; append adds "b" after "a".
  auto append = write_call(proj / "log.txt", bytes_of("b"), R"({"append":true})");
  EXPECT_EQ(json_of(fs.write_text_file(append)), nullptr);
  EXPECT_EQ(read_file(proj / "log.txt"), "ab");
  // Not visible ASCII: ignored, so the defaults (replace) apply.
  auto odd = write_call(proj / "log.txt", bytes_of("c"), "{\"append\":true,\"x\":\"\xC3\xA9\"}");
  EXPECT_EQ(json_of(fs.write_text_file(odd)), nullptr);
  // "c" replaces the whole file, so the ignored header's append was not applied.
  EXPECT_EQ(read_file(proj / "log.txt"), "c");
  auto create_new = write_call(proj / "log.txt", bytes_of("d"), R"({"createNew":true})");
  // createNew on an existing file fails at open with EEXIST.
  EXPECT_EQ(
      error_of(fs.write_text_file(create_new)),
      "failed to open file at path: " + proj + "/log.txt with error: File exists (os error 17)");
  // create false on a name that is absent fails at open with ENOENT.
  auto no_create = write_call(proj / "new.txt", bytes_of("d"), R"({"create":false})");
  EXPECT_EQ(error_of(fs.write_text_file(no_create)), "failed to open file at path: " + proj +
                                                         "/new.txt with error: No such file or "
                                                         "directory (os error 2)");
}

struct WriteRefusal {
  const char* name;
  std::optional<std::string> path_header;  // nullopt: no header at all
  // The body sent: raw bytes, or JSON to reach the body check.
  Body body;
  std::string expected;
};

class fs_write_refusal_test : public fs_service_test,
                              public ::testing::WithParamInterface<WriteRefusal> {};

TEST_P(fs_write_refusal_test, refuses_before_touching_the_file) {
  write_file(proj / "zone.json", "old");
  pick(proj);
  const auto& c = GetParam();
  // The headers are emptied after write_call, so each row alone decides whether a path header
  // exists and what it holds; "@" stands for proj/zone.json, known only at run time.
  auto call = write_call("", c.body);
  call.headers = Headers();
  if (c.path_header)
    call.headers.add("path", *c.path_header == "@" ? proj / "zone.json" : *c.path_header);
  EXPECT_EQ(error_of(fs.write_text_file(call)), c.expected);
  EXPECT_EQ(read_file(proj / "zone.json"), "old");
}

// path_not_utf8: %FF decodes to a byte that starts no UTF-8 character; object_body: write takes
// bytes or an array, so a JSON object is refused; outside: /etc is never picked.
INSTANTIATE_TEST_SUITE_P(
    cases, fs_write_refusal_test,
    ::testing::Values(
        WriteRefusal{"no_path_header", std::nullopt, Bytes{1}, "missing file path"},
        WriteRefusal{"path_not_utf8", "%2Ftmp%2F%FF", Bytes{1}, "path is not a valid UTF-8"},
        WriteRefusal{
            "dot_dot", "/tmp/a/../zone.json", Bytes{1},
            "Unsafe PathBuf: cannot traverse directory, rewrite the path without the use of `../`"},
        WriteRefusal{"object_body", "@", Json::object(), "unexpected invoke body"},
        WriteRefusal{"outside", "/etc/zone.json", Bytes{1}, "forbidden path: /etc/zone.json"}),
    ParamName());

TEST_F(fs_service_test, write_never_follows_a_link_out_of_the_scope) {
  // zone.json is a link to a name outside proj that does not exist yet; the write is refused and
  // that name is never made.
  make_link(tmp / "planted.json", proj / "zone.json");
  pick(proj);
  EXPECT_EQ(error_of(write(proj / "zone.json", "x")), "forbidden path: " + (proj / "zone.json"));
  EXPECT_FALSE(std::filesystem::exists(tmp / "planted.json"));
}

struct WriteFault {
  const char* name;
  // Bytes let through before writes fail, as FaultySys counts them.
  std::size_t write_budget;
  int write_errno, fsync_errno, rename_errno;
  std::string error;
};

class fs_write_fault_test : public fs_service_test,
                            public ::testing::WithParamInterface<WriteFault> {};

TEST_P(fs_write_fault_test, a_failed_write_leaves_the_old_file_whole) {
  write_file(proj / "zone.json", "old content");
  pick(proj);
  const auto& c = GetParam();
  sys.write_budget = c.write_budget;
  sys.write_errno = c.write_errno;
  sys.fsync_errno = c.fsync_errno;
  sys.rename_errno = c.rename_errno;
  // A 100000-byte save, so a budget of 4096 fails it part way.
  EXPECT_EQ(error_of(write(proj / "zone.json", std::string(100000, 'n'))),
            "failed to write bytes to file at path: " + proj + "/zone.json with error: " + c.error);
  EXPECT_EQ(read_file(proj / "zone.json"), "old content");
  EXPECT_EQ(entries(proj), std::vector<std::string>{"zone.json"});  // no temporary file left
}

// disk_full_part_way lets at most 4096 bytes through, then ENOSPC; io_error fails the first write;
// flush_fails and rename_fails let every byte through and fail at fsync or rename. Every row keeps
// the "write bytes" prefix whatever step failed.
INSTANTIATE_TEST_SUITE_P(cases, fs_write_fault_test,
                         ::testing::Values(WriteFault{"disk_full_part_way", 4096, ENOSPC, 0, 0,
                                                      "No space left on device (os error 28)"},
                                           WriteFault{"io_error", 0, EIO, 0, 0,
                                                      "Input/output error (os error 5)"},
                                           WriteFault{"flush_fails", SIZE_MAX, 0, EIO, 0,
                                                      "Input/output error (os error 5)"},
                                           WriteFault{"rename_fails", SIZE_MAX, 0, 0, EXDEV,
                                                      "Invalid cross-device link (os error 18)"}),
                         ParamName());

TEST_F(fs_service_test, write_open_failures_name_the_system_error) {
  write_file(proj / "zone.json", "old");
  make_dir(proj / "folder.json");
  pick(proj);
  // "zone.json" matches the temporary's name too, so both the temporary and the file itself refuse
  // to open, and EACCES is reported.
  sys.open_match = "zone.json";
  sys.open_errno = EACCES;
  EXPECT_EQ(error_of(write(proj / "zone.json", "x")),
            "failed to open file at path: " + proj +
                "/zone.json with error: Permission denied (os error 13)");
  // A folder in the file's place fails at open with EISDIR.
  EXPECT_EQ(error_of(write(proj / "folder.json", "x")),
            "failed to open file at path: " + proj +
                "/folder.json with error: Is a directory (os error 21)");
  EXPECT_EQ(read_file(proj / "zone.json"), "old");
}

TEST_F(fs_service_test, write_in_place_when_the_folder_takes_no_new_file) {
  write_file(proj / "zone.json", "old");
  pick(proj);
  sys.open_match = ".tmp";  // the temporary file cannot be made
  sys.open_errno = EACCES;
  // With the temporary refused, the existing file is written in place and the save succeeds.
  EXPECT_EQ(json_of(write(proj / "zone.json", "new")), nullptr);
  EXPECT_EQ(read_file(proj / "zone.json"), "new");
  // A new name has no file to write in place, so the temporary's EACCES is answered under the
  // file's path.
  EXPECT_EQ(error_of(write(proj / "fresh.json", "x")),
            "failed to open file at path: " + proj +
                "/fresh.json with error: Permission denied (os error 13)");
}

// Set-id and sticky bits never reach page-chosen bytes, whether asked for through `mode` or
// carried over from the file being replaced (chmod ignores the umask, so those keep it all).
struct ModeCase {
  const char* name;
  mode_t mode;
  mode_t created;   // a new file written with options.mode, umask 022
  mode_t replaced;  // an existing file of that mode, written over
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class fs_write_mode_test : public fs_service_test, public ::testing::WithParamInterface<ModeCase> {
 protected:
  // The umask is fixed at 022 for the test and restored after, so created modes are known: 0777
  // less 022 gives 0755.
  fs_write_mode_test() : old_umask(::umask(022)) {}
  ~fs_write_mode_test() override { ::umask(old_umask); }
  mode_t mode_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // 07777 keeps the set-id and sticky bits so the test can see them dropped.
    return st.st_mode & 07777;
  }
  mode_t old_umask;
};

TEST_P(fs_write_mode_test, keeps_only_the_permission_bits) {
  const auto& c = GetParam();
  pick(proj);
  auto create = write_call(proj / "new.sh", bytes_of("#!/bin/sh\n"),
                           "{\"mode\":" + std::to_string(c.mode) + "}");
  ASSERT_EQ(json_of(fs.write_text_file(create)), nullptr);
  // For 06777 the special bits are dropped and the umask takes 022, leaving 0755.
  EXPECT_EQ(mode_of(proj / "new.sh"), c.created);

  write_file(proj / "old.sh", "old");
  ASSERT_EQ(::chmod((proj / "old.sh").c_str(), c.mode), 0);
  // Checked first so the special bits are really on the file before it is written over.
  ASSERT_EQ(mode_of(proj / "old.sh"), c.mode);
  ASSERT_EQ(json_of(write(proj / "old.sh", "#!/bin/sh\n")), nullptr);
  // 06777 and 01777 give 0777, while 04755 gives 0755.
  EXPECT_EQ(mode_of(proj / "old.sh"), c.replaced);
}

INSTANTIATE_TEST_SUITE_P(cases, fs_write_mode_test,
                         ::testing::Values(ModeCase{"setuid_setgid_sticky", 06777, 0755, 0777},
                                           ModeCase{"setuid", 04755, 0755, 0755},
                                           ModeCase{"sticky", 01777, 0755, 0777},
                                           ModeCase{"plain", 0644, 0644, 0644}),
                         ParamName());

// --- Long names
// -----------------------------------------------------------------------------------

// A name of `size` bytes ending in ".json", made of `unit` repeated.
std::string long_name(std::size_t size, std::string_view unit = "a") {
  std::string name;
  while (name.size() + unit.size() + 5 <= size) name += unit;
  name.append(size - 5 - name.size(), 'z');
  return name + ".json";
}

// The temporary beside a file of any name the folder takes fits the folder too: today's form
// while it fits, else a shortened one. Either is hidden and unique to its write.
struct LongNameCase {
  const char* name;
  std::string file;
  long name_max;  // what the folder answers; 0: the file system's own (255 here)
  // Whether the temporary must take the shortened form.
  bool shortened;
};

void PrintTo(const LongNameCase& c, std::ostream* os) { *os << c.name; }

class fs_long_name_test : public fs_service_test,
                          public ::testing::WithParamInterface<LongNameCase> {};

TEST_P(fs_long_name_test, saves_and_reads_back) {
  const auto& c = GetParam();
  const std::string path = proj / c.file;
  // Any name_max that is not positive, 0 or the -1 of limit_unknown, is checked against 255.
  const std::size_t longest = c.name_max > 0 ? static_cast<std::size_t>(c.name_max) : 255;
  sys.name_max = c.name_max;
  pick(proj);
  for (const char* text : {"first", "second"}) {  // a new file, then one replaced
    const Outcome saved = write(path, text);
    ASSERT_FALSE(saved.is_error()) << error_of(saved);
    EXPECT_EQ(text_of_bytes(read(path)), text);
  }
  EXPECT_EQ(entries(proj), std::vector<std::string>{c.file});

  const std::vector<std::string> temps = sys.temps_opened();
  // One temporary per save, two in all.
  ASSERT_EQ(temps.size(), 2u);
  EXPECT_NE(temps[0], temps[1]) << "unique to its write";
  for (const std::string& temp : temps) {
    ASSERT_EQ(split_parent(temp).first, proj);
    const std::string entry = split_parent(temp).second;
    EXPECT_LE(entry.size(), longest) << entry;
    // Today's form is "." + name + "." + 16 hex + ".tmp", 22 bytes more than the name, so with 255
    // it fits up to a 233-byte name and a 234-byte one gets the shortened form.
    if (!c.shortened) {
      EXPECT_EQ(entry.substr(0, c.file.size() + 2), "." + c.file + ".");
      EXPECT_TRUE(
          std::regex_match(entry.substr(c.file.size() + 2), std::regex("[0-9a-f]{16}\\.tmp")))
          << entry;
      continue;
    }
    // "." + the start of the name, whole characters only + "." + 16 hex + "-" + 16 hex + ".tmp"
    EXPECT_GE(entry.size(), longest - 3) << "as much of the name as fits: " << entry;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(entry, m, std::regex("\\.(.*)\\.[0-9a-f]{16}-[0-9a-f]{16}\\.tmp")))
        << entry;
    // The kept part is the file name's own start, and it never splits a character.
    EXPECT_EQ(c.file.substr(0, static_cast<std::size_t>(m[1].length())), m[1].str());
    EXPECT_TRUE(context::is_valid_utf8(m[1].str())) << entry;
  }
}

// cut_inside_a_character: "x" plus 234 bytes of two-byte characters plus ".json" is 240 bytes, and
// the leading "x" puts each character at an odd offset. folder_of_shorter_names: a 90-byte name
// needs 112, over the limit of 100.
INSTANTIATE_TEST_SUITE_P(
    cases, fs_long_name_test,
    ::testing::Values(LongNameCase{"short", "zones.config.json", 0, false},
                      LongNameCase{"longest_in_todays_form", long_name(233), 0, false},
                      LongNameCase{"one_byte_more", long_name(234), 0, true},
                      LongNameCase{"bytes_240", long_name(240), 0, true},
                      LongNameCase{"bytes_255", long_name(255), 0, true},
                      LongNameCase{"cut_inside_a_character", "x" + long_name(239, "\xC3\xA9"), 0,
                                   true},
                      LongNameCase{"folder_of_shorter_names", long_name(90), 100, true},
                      LongNameCase{"limit_unknown", long_name(240), -1, true}),
    ParamName());

// --- Full and read-only disks --------------------------------------------------------------------

enum class Step { open_temp, write, fsync, close, rename, sync_dir };

struct DiskFault {
  std::string name;
  Step step;
  int err;
  std::string file;  // the file saved: a usual name, or one whose temporary is shortened
};

void PrintTo(const DiskFault& c, std::ostream* os) { *os << c.name; }

std::vector<DiskFault> disk_faults() {
  const std::pair<const char*, Step> steps[] = {
      {"open_temp", Step::open_temp}, {"write", Step::write},   {"fsync", Step::fsync},
      {"close", Step::close},         {"rename", Step::rename}, {"sync_dir", Step::sync_dir}};
  const std::pair<const char*, int> errors[] = {{"ENOSPC", ENOSPC}, {"EIO", EIO}, {"EROFS", EROFS}};
  // A 250-byte name needs 272 bytes in today's form, over 255, so its temporary is the shortened
  // one.
  const std::pair<const char*, std::string> files[] = {{"", "zones.config.json"},
                                                       {"_long_name", long_name(250)}};
  // 2 files by 6 steps by 3 errors give 36 cases, named like "write_EIO_long_name".
  std::vector<DiskFault> out;
  for (const auto& [file_name, file] : files) {
    for (auto [step_name, step] : steps) {
      for (auto [err_name, err] : errors)
        out.push_back({std::string(step_name) + "_" + err_name + file_name, step, err, file});
    }
  }
  return out;
}

class fs_disk_fault_test : public fs_service_test, public ::testing::WithParamInterface<DiskFault> {
 protected:
  void inject(Step step, int err) {
    switch (step) {
      case Step::open_temp:
        sys.open_match = ".tmp";
        sys.open_errno = err;
        break;
      case Step::write:
        // At most 1000 of the 50000 bytes go through before writes fail.
        sys.write_budget = 1000;
        sys.write_errno = err;
        break;
      case Step::fsync:
        sys.fsync_errno = err;
        break;
      case Step::close:
        sys.close_errno = err;
        break;
      case Step::rename:
        sys.rename_errno = err;
        break;
      case Step::sync_dir:
        sys.dir_fsync_errno = err;
        break;
    }
  }
  void clear() {
    // Resetting every field lets the next save run without faults; open_match stays ".tmp" but
    // does nothing with open_errno at zero.
    sys.open_errno = sys.write_errno = sys.fsync_errno = sys.close_errno = sys.rename_errno = 0;
    sys.dir_fsync_errno = 0;
    sys.write_budget = SIZE_MAX;
  }
};

TEST_P(fs_disk_fault_test, a_replace_write_fails_with_the_system_error_and_keeps_the_old_bytes) {
  const auto& c = GetParam();
  // The old bytes hold a non-ASCII character and a NUL, so the explicit 24 keeps the "tail" past
  // the NUL and a partial overwrite would show.
  const std::string old_bytes = std::string("{\n  \"zones\": []\n}\xC3\xA9\0tail", 24);
  write_file(proj / c.file, old_bytes);
  pick(proj);
  const std::string path = proj / c.file;
  const std::string new_text(50000, 'n');

  inject(c.step, c.err);
  // Only a failure to open the temporary says "open"; every later step says "write bytes". Unlike
  // EACCES in the in-place test, these errors are answered rather than met by writing in place.
  const std::string what = c.step == Step::open_temp ? "failed to open file at path: "
                                                     : "failed to write bytes to file at path: ";
  EXPECT_EQ(error_of(write(path, new_text)), what + path + " with error: " + os_error_text(c.err));
  // Once renamed the new bytes are in place; only the folder's sync failed after that.
  EXPECT_EQ(read_file(path), c.step == Step::sync_dir ? new_text : old_bytes);
  // Only the file remains, so no failing step leaves its temporary behind.
  EXPECT_EQ(entries(proj), std::vector<std::string>{c.file});

  clear();
  // The next save succeeds and replaces the file, so the failure left nothing in its way.
  EXPECT_EQ(json_of(write(path, "next")), nullptr);
  EXPECT_EQ(read_file(path), "next");
  EXPECT_EQ(entries(proj), std::vector<std::string>{c.file});
}

INSTANTIATE_TEST_SUITE_P(cases, fs_disk_fault_test, ::testing::ValuesIn(disk_faults()),
                         ParamName());

// --- Durable saves --------------------------------------------------------------------------

TEST_F(fs_service_test, a_save_syncs_the_folder_after_the_rename) {
  write_file(proj / "zone.json", "old");
  pick(proj);
  ASSERT_EQ(json_of(write(proj / "zone.json", "new")), nullptr);
  // Exactly two entries, in this order: the file's own sync is not logged, since the log records
  // only folder descriptors.
  EXPECT_EQ(sys.log(),
            (std::vector<std::string>{"rename " + (proj / "zone.json"), "sync-dir " + proj}));
}

// Unlike the EIO, ENOSPC and EROFS of the disk-fault cases, a folder that cannot be opened
// (EACCES) or synced (EINVAL) still leaves a successful save.
TEST_F(fs_service_test, a_folder_that_cannot_be_synced_does_not_fail_the_save) {
  pick(proj);
  sys.dir_open_errno = EACCES;  // write and search rights only
  EXPECT_EQ(json_of(write(proj / "a.json", "a")), nullptr);
  sys.dir_open_errno = 0;
  sys.dir_fsync_errno = EINVAL;  // a file system that cannot sync folders
  EXPECT_EQ(json_of(write(proj / "b.json", "b")), nullptr);
  EXPECT_EQ(read_file(proj / "a.json") + read_file(proj / "b.json"), "ab");
}

TEST_F(fs_service_test, a_save_removes_what_a_killed_save_of_the_same_file_left) {
  const std::vector<std::string> kept = {
      ".other.json.0123456789abcdef.tmp",  // another file's
      ".zone.json.0123456789abcde.tmp",    // 15 digits
      ".zone.json.0123456789abcdef0.tmp",  // 17 digits
      ".zone.json.0123456789ABCDEF.tmp",   // not lowercase
      ".zone.json.0123456789abcdeg.tmp",   // not hex
      ".zone.json.0123456789abcdef.tmp~",  // another ending
      "zone.json.0123456789abcdef.tmp",    // not hidden
  };
  write_file(proj / "zone.json", "old");
  // Two leftovers of the exact form, "." + name + "." + 16 lowercase hex + ".tmp", go with the
  // save; every near miss in kept stays.
  write_file(proj / ".zone.json.0123456789abcdef.tmp", "killed");
  write_file(proj / ".zone.json.fedcba9876543210.tmp", "killed too");
  for (const auto& name : kept) write_file(proj / name, "kept");
  pick(proj);
  ASSERT_EQ(json_of(write(proj / "zone.json", "new")), nullptr);
  std::vector<std::string> expected = kept;
  expected.push_back("zone.json");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries(proj), expected);
}

TEST_F(fs_service_test, a_save_removes_a_killed_saves_leftover_of_a_long_name_and_no_other) {
  // Two names too long for today's form that share the part of them the shortened form keeps.
  const std::string a = long_name(240), b = long_name(239) + "x";
  ASSERT_EQ(a.size(), b.size());
  pick(proj);
  // The form each one's temporaries take, learnt from a save of each: all but the unique digits.
  auto stem_of = [&](const std::string& name) -> std::optional<std::string> {
    const Outcome saved = write(proj / name, "old");
    if (saved.is_error()) return std::nullopt;
    const std::string temp = split_parent(sys.temps_opened().back()).second;
    // 20 bytes: the 16 unique digits and ".tmp"; what is left ends with the first 16-digit group
    // and "-".
    return temp.substr(0, temp.size() - std::string_view("0123456789abcdef.tmp").size());
  };
  const auto saved_a = stem_of(a), saved_b = stem_of(b);
  ASSERT_TRUE(saved_a && saved_b) << "both names save";
  const std::string &stem_a = *saved_a, &stem_b = *saved_b;
  // The stems differ only in that first group, which is what tells the two names' leftovers apart.
  ASSERT_NE(stem_a, stem_b);
  // 17 is that group and its "-", leaving "." + the kept start + ".".
  const std::string kept_part = stem_a.substr(0, stem_a.size() - 17);  // "." + the start + "."
  ASSERT_EQ(kept_part, stem_b.substr(0, stem_b.size() - 17));

  const std::vector<std::string> killed_a = {stem_a + "0123456789abcdef.tmp",
                                             stem_a + "fedcba9876543210.tmp"};
  const std::vector<std::string> kept = {
      stem_b + "0123456789abcdef.tmp",                   // the other long name's
      stem_a + "0123456789abcde.tmp",                    // 15 digits
      stem_a + "0123456789ABCDEF.tmp",                   // not lowercase
      stem_a + "0123456789abcdef.bak",                   // another ending
      stem_a.substr(1) + "0123456789abcdef.tmp",         // not hidden
      kept_part + stem_a.substr(kept_part.size(), 16) +  // today's form of the file named
          ".0123456789abcdef.tmp",                       // as the kept part and the hash
  };
  for (const auto& name : killed_a) write_file(proj / name, "killed");
  for (const auto& name : kept) write_file(proj / name, "kept");
  // 2 saved files, 2 leftovers and 6 kept names make 10, so every name was created.
  ASSERT_EQ(entries(proj).size(), 2 + killed_a.size() + kept.size()) << "every name fits";
  ASSERT_EQ(json_of(write(proj / a, "new")), nullptr);
  std::vector<std::string> expected = kept;
  expected.push_back(a);
  expected.push_back(b);
  std::sort(expected.begin(), expected.end());
  // Saving a removed only a's two leftovers; b's look-alike and the near misses stay.
  EXPECT_EQ(entries(proj), expected);
  EXPECT_EQ(read_file(proj / a), "new");

  ASSERT_EQ(json_of(write(proj / b, "new")), nullptr);
  // Saving b then removes b's leftover, kept[0], and nothing else.
  expected.erase(std::find(expected.begin(), expected.end(), kept[0]));
  EXPECT_EQ(entries(proj), expected);
}

TEST_F(fs_service_test, leftovers_outside_the_scope_are_kept) {
  write_file(proj / "zone.json", "old");
  write_file(proj / ".zone.json.0123456789abcdef.tmp", "killed");
  scope->allow_file(proj / "zone.json");  // a dropped file: its neighbours are not reachable
  ASSERT_EQ(json_of(write(proj / "zone.json", "new")), nullptr);
  EXPECT_EQ(entries(proj),
            (std::vector<std::string>{".zone.json.0123456789abcdef.tmp", "zone.json"}));
}

TEST_F(fs_service_test, a_concurrent_writes_temporary_is_not_a_leftover) {
  write_file(proj / "zone.json", "old");
  pick(proj);
  std::promise<void> entered;
  std::promise<void> release;
  // The shared future lets the hook hold the slow writer until the main thread releases it.
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> first{true};
  sys.on_write = [&] {
    // exchange makes only the first write of the test wait; the fast save's writes pass straight
    // through.
    if (first.exchange(false)) {
      entered.set_value();
      released.wait();
    }
  };
  // slow is assigned on the writer thread and read only after join.
  Outcome slow = Outcome::json(nullptr);
  std::thread writer([&] { slow = write(proj / "zone.json", "slow"); });
  entered.get_future().wait();  // the slow write's temporary exists and is being written

  // The fast save runs while the slow one holds its temporary open, and must leave that temporary
  // where it is.
  EXPECT_EQ(json_of(write(proj / "zone.json", "fast")), nullptr);
  const std::vector<std::string> during = entries(proj);
  release.set_value();
  writer.join();

  // During the pause the slow save's temporary, of the same form as a leftover, was still there
  // beside the file; sorted, it comes before "zone.json".
  ASSERT_EQ(during.size(), 2u);
  EXPECT_TRUE(std::regex_match(during[0], std::regex(R"(\.zone\.json\.[0-9a-f]{16}\.tmp)")))
      << during[0];
  EXPECT_EQ(during[1], "zone.json");
  EXPECT_EQ(json_of(slow), nullptr) << error_of(slow);
  // The slow save finished after the fast one, so its bytes are the last word.
  EXPECT_EQ(read_file(proj / "zone.json"), "slow");
  EXPECT_EQ(entries(proj), std::vector<std::string>{"zone.json"});
}

// --- remove ----------------------------------------------------------------------------------

TEST_F(fs_service_test, remove_removes_files_links_and_empty_folders) {
  write_file(proj / "zone.json", "x");
  write_file(tmp / "target.json", "kept");
  make_link(tmp / "target.json", proj / "link.json");
  make_dir(proj / "empty");
  pick(proj);
  // Each removal answers null; link.json goes as a link, leaving target.json outside with its
  // bytes.
  EXPECT_EQ(json_of(remove(proj / "zone.json")), nullptr);
  EXPECT_EQ(json_of(remove(proj / "link.json")), nullptr);
  EXPECT_EQ(json_of(remove(proj / "empty")), nullptr);
  EXPECT_TRUE(entries(proj).empty());
  EXPECT_EQ(read_file(tmp / "target.json"), "kept");
}

TEST_F(fs_service_test, remove_failures_name_the_path_and_the_system_error) {
  make_dir(proj / "full");
  write_file(proj / "full/x", "x");
  write_file(proj / "zone.json", "x");
  pick(proj);
  // The absent name fails at the metadata step, before any removal.
  EXPECT_EQ(error_of(remove(proj / "absent.json")), "failed to get metadata of path: " + proj +
                                                        "/absent.json with error: No such file or "
                                                        "directory (os error 2)");
  // Without recursive, a folder with an entry fails at the removal with ENOTEMPTY.
  EXPECT_EQ(
      error_of(remove(proj / "full")),
      "failed to remove path: " + proj + "/full with error: Directory not empty (os error 39)");
  sys.unlink_errno = EACCES;
  EXPECT_EQ(
      error_of(remove(proj / "zone.json")),
      "failed to remove path: " + proj + "/zone.json with error: Permission denied (os error 13)");
  // The scope refuses full/x, below a direct entry, before the still-injected unlink failure can
  // come into play.
  EXPECT_EQ(error_of(remove(proj / "full/x")), "forbidden path: " + (proj / "full/x"));
}

TEST_F(fs_service_test, remove_recursive_removes_the_tree) {
  make_dir(proj / "tree/a/b");
  write_file(proj / "tree/a/b/c", "x");
  // With the recursive pick every entry of the tree is in scope.
  pick(proj, /*recursive=*/true);
  EXPECT_EQ(json_of(remove(proj / "tree", Json{{"recursive", true}})), nullptr);
  EXPECT_FALSE(std::filesystem::exists(proj / "tree"));
}

TEST_F(fs_service_test, remove_recursive_refuses_a_tree_that_reaches_out_of_the_scope) {
  make_dir(proj / "sub");
  write_file(proj / "zone.json", "x");
  write_file(proj / "sub/x.json", "x");
  write_file(proj / "sub/y.json", "y");
  pick(proj);  // the folder and its direct entries: sub is reachable, sub/x.json is not
  const Json recursive = {{"recursive", true}};
  // Each form is refused naming sub/x.json, the entry outside the non-recursive pick; nothing is
  // removed, not even zone.json.
  EXPECT_EQ(error_of(remove(proj / "sub", recursive)), "forbidden path: " + (proj / "sub/x.json"));
  EXPECT_EQ(error_of(remove(proj / "sub/", recursive)), "forbidden path: " + (proj / "sub/x.json"));
  EXPECT_EQ(error_of(remove(proj, recursive)), "forbidden path: " + (proj / "sub/x.json"));
  EXPECT_EQ(entries(proj), (std::vector<std::string>{"sub", "zone.json"}));
  EXPECT_EQ(entries(proj / "sub"), (std::vector<std::string>{"x.json", "y.json"}));
}

TEST_F(fs_service_test, remove_recursive_takes_a_dropped_folder_whole_but_not_what_links_name) {
  const std::string drop = tmp / "dropped";
  make_dir(drop + "/a/b");
  write_file(drop + "/a/b/c.json", "c");
  write_file(drop + "/top.json", "t");
  make_dir(tmp / "elsewhere");
  write_file(tmp / "elsewhere/keep.json", "keep");
  make_link(tmp / "elsewhere", drop + "/a/to-folder");
  make_link(tmp / "elsewhere/keep.json", drop + "/to-file");
  // allow_dropped grants the whole tree; links inside are removed as links, leaving elsewhere and
  // keep.json.
  scope->allow_dropped(drop);
  EXPECT_EQ(json_of(remove(drop, Json{{"recursive", true}})), nullptr);
  // symlink_status looks at the entry itself, so a link left at drop would still count.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(drop)));
  EXPECT_EQ(entries(tmp / "elsewhere"), std::vector<std::string>{"keep.json"});
  EXPECT_EQ(read_file(tmp / "elsewhere/keep.json"), "keep");
}

// A path that ends in "/" (or "/.") names a folder only: the system answers "Not a directory"
// for a file there (and "Is a directory" to an open that may create, unless a "." walks into
// it), and each command answers what the system does for the path as sent. So does a link
// whose target ends so, or steps back with ".." past a file. The scope test still takes the
// path without its trailing slash.
enum class At { ok, open, read, metadata, removal };
// Where a command fails and with which errno; err stays 0 for ok.
struct Answer {
  At step;
  int err = 0;
};
struct FolderOnlyCase {
  const char* name;
  const char* path;  // below the picked folder
  bool exists;
  // The expected answers of read, write and remove, called in that order.
  Answer read, write, remove;
};

// Links beside the file, by name and target.
const std::pair<const char*, const char*> kFolderOnlyLinks[] = {
    {"to-a-slash", "a.json/"},
    {"to-a-slash-dot", "a.json/."},
    {"to-to-a-slash", "to-a-slash"},
    {"to-a-past-a", "a.json/../a.json"},
    {"to-a-past-absent", "absent/../a.json"},
    {"to-new-slash", "new.json/"},
    {"to-sub-slash", "sub/"},
};

class fs_folder_only_test : public fs_service_test,
                            public ::testing::WithParamInterface<FolderOnlyCase> {
 protected:
  // The failure text each command gives at `step`; "ok" for a success.
  static std::string text(const std::string& command, const std::string& path, Answer a) {
    // The expected text for a row, built from the path as sent; "ok" matches what answer() gives
    // on success.
    if (a.step == At::ok) return "ok";
    const std::string error = " with error: " + os_error_text(a.err);
    switch (a.step) {
      case At::open:
        return "failed to open file at path: " + path + error;
      case At::read:
        return "failed to read file as text at path: " + path + error;
      case At::metadata:
        return "failed to get metadata of path: " + path + error;
      default:
        // A removal failure is worded only for remove; "?" matches no real answer, so a misplaced
        // row fails.
        return (command == "remove" ? "failed to remove path: " : "?") + path + error;
    }
  }
  static std::string answer(const Outcome& o) { return o.is_error() ? error_of(o) : "ok"; }
  static bool present(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a dangling link counts as present.
    return ::lstat(path.c_str(), &st) == 0;
  }
};

TEST_P(fs_folder_only_test, each_command_answers_what_the_system_does) {
  const FolderOnlyCase& c = GetParam();
  write_file(proj / "a.json", "A");
  make_dir(proj / "sub");
  make_link(proj / "a.json", proj / "to-a");
  make_link(proj / "sub", proj / "to-sub");
  // These targets are relative, so the system reads them from proj, where the links live.
  for (const auto& [link, target] : kFolderOnlyLinks) make_link(target, proj / link);
  pick(proj, /*recursive=*/true);  // so that a path below a file reaches the system
  const std::vector<std::string> before = entries(proj);
  const std::string path = proj / c.path;
  // What is there before any command, by the name without its trailing slashes and dots.
  std::string bare = path;
  // Strips trailing "/" and "/." until none is left: "a.json//" becomes "a.json", "sub/." becomes
  // "sub"; "a.json/x" stays as it is.
  while (bare.back() == '/' || bare.substr(bare.size() - 2) == "/.") {
    bare.resize(bare.back() == '/' ? bare.size() - 1 : bare.size() - 2);
  }
  const bool was_there = present(bare);

  EXPECT_EQ(json_of(exists(path)), c.exists);
  const Outcome r = read(path);
  EXPECT_EQ(answer(r), text("read", path, c.read));
  if (c.read.step == At::ok) {
    EXPECT_EQ(text_of_bytes(r), "A");
  }

  EXPECT_EQ(answer(write(path, "B")), text("write", path, c.write));
  // a.json changes only when the write succeeded on a.json itself.
  EXPECT_EQ(read_file(proj / "a.json"),
            c.write.step == At::ok && bare == proj / "a.json" ? "B" : "A");
  EXPECT_EQ(present(bare), was_there) << "a failed write creates nothing";
  // Whatever the answer, the write leaves proj's names as they were.
  EXPECT_EQ(entries(proj), before);

  EXPECT_EQ(answer(remove(path)), text("remove", path, c.remove));
  // bare is gone exactly when it was there and remove succeeded; for to-a-slash that is the link,
  // with a.json kept.
  EXPECT_EQ(present(bare), was_there && c.remove.step != At::ok);
  if (bare != proj / "a.json") {
    EXPECT_EQ(read_file(proj / "a.json"), "A") << "only the entry named is removed";
  }
}

// file_slash: read fails at open with ENOTDIR, write's open, which may create, with EISDIR, and
// remove at the metadata step with ENOTDIR; file_slash_dot gives ENOTDIR to write too, since the
// "." walks into a.json. folder: open succeeds but the read meets EISDIR, and remove succeeds on
// the empty sub.
INSTANTIATE_TEST_SUITE_P(
    cases, fs_folder_only_test,
    ::testing::Values(
        FolderOnlyCase{"file", "a.json", true, {At::ok}, {At::ok}, {At::ok}},
        FolderOnlyCase{"file_slash",
                       "a.json/",
                       false,
                       {At::open, ENOTDIR},
                       {At::open, EISDIR},
                       {At::metadata, ENOTDIR}},
        FolderOnlyCase{"file_two_slashes",
                       "a.json//",
                       false,
                       {At::open, ENOTDIR},
                       {At::open, EISDIR},
                       {At::metadata, ENOTDIR}},
        FolderOnlyCase{"file_slash_dot",
                       "a.json/.",
                       false,
                       {At::open, ENOTDIR},
                       {At::open, ENOTDIR},
                       {At::metadata, ENOTDIR}},
        FolderOnlyCase{"link_to_file_slash",
                       "to-a/",
                       false,
                       {At::open, ENOTDIR},
                       {At::open, EISDIR},
                       {At::metadata, ENOTDIR}},
        FolderOnlyCase{"absent_slash",
                       "new.json/",
                       false,
                       {At::open, ENOENT},
                       {At::open, EISDIR},
                       {At::metadata, ENOENT}},
        FolderOnlyCase{"folder", "sub", true, {At::read, EISDIR}, {At::open, EISDIR}, {At::ok}},
        FolderOnlyCase{
            "folder_slash", "sub/", true, {At::read, EISDIR}, {At::open, EISDIR}, {At::ok}},
        FolderOnlyCase{
            "folder_slash_dot", "sub/.", true, {At::read, EISDIR}, {At::open, EISDIR}, {At::ok}},
        // The slash makes the system follow the link, yet the removal is of the link itself,
        // which is no folder.
        FolderOnlyCase{"link_to_folder_slash",
                       "to-sub/",
                       true,
                       {At::read, EISDIR},
                       {At::open, EISDIR},
                       {At::removal, ENOTDIR}},
        FolderOnlyCase{"below_a_file",
                       "a.json/x",
                       false,
                       {At::open, ENOTDIR},
                       {At::open, ENOTDIR},
                       {At::metadata, ENOTDIR}},
        // A link's target read as the system reads it; removing the link removes only it.
        FolderOnlyCase{"link_to_file_slash_target",
                       "to-a-slash",
                       false,
                       {At::open, ENOTDIR},
                       {At::open, EISDIR},
                       {At::ok}},
        FolderOnlyCase{"link_to_file_slash_dot_target",
                       "to-a-slash-dot",
                       false,
                       {At::open, ENOTDIR},
                       {At::open, ENOTDIR},
                       {At::ok}},
        FolderOnlyCase{"link_to_such_a_link",
                       "to-to-a-slash",
                       false,
                       {At::open, ENOTDIR},
                       {At::open, EISDIR},
                       {At::ok}},
        FolderOnlyCase{"link_to_file_slash_target_slash",
                       "to-a-slash/",
                       false,
                       {At::open, ENOTDIR},
                       {At::open, EISDIR},
                       {At::metadata, ENOTDIR}},
        FolderOnlyCase{"link_stepping_back_past_a_file",
                       "to-a-past-a",
                       false,
                       {At::open, ENOTDIR},
                       {At::open, ENOTDIR},
                       {At::ok}},
        FolderOnlyCase{"link_stepping_back_past_an_absent_name",
                       "to-a-past-absent",
                       false,
                       {At::open, ENOENT},
                       {At::open, ENOENT},
                       {At::ok}},
        FolderOnlyCase{"link_to_absent_slash_target",
                       "to-new-slash",
                       false,
                       {At::open, ENOENT},
                       {At::open, EISDIR},
                       {At::ok}},
        FolderOnlyCase{"link_to_folder_slash_target",
                       "to-sub-slash",
                       true,
                       {At::read, EISDIR},
                       {At::open, EISDIR},
                       {At::ok}}),
    ParamName());

// PrintTo names the case when gtest prints it.
void PrintTo(const FolderOnlyCase& c, std::ostream* os) { *os << c.name; }

// Where a link's ".." past a file stops the system, the scope judges that place and the path as
// read without the stop: a call reaches neither beyond the scope.
TEST_F(fs_service_test, a_link_stepping_back_past_a_file_stays_within_the_scope) {
  write_file(proj / "a.json", "A");
  write_file(proj / "b.json", "B");
  write_file(tmp / "outside.json", "O");
  // Read as text, "a.json/../../outside.json" lands on tmp/outside.json, out of scope;
  // "a.json/../b.json" lands on proj/b.json, in scope, though the system stops at a.json.
  make_link("a.json/../../outside.json", proj / "to-outside");
  make_link("a.json/../b.json", proj / "to-b");
  pick(proj);
  EXPECT_EQ(error_of(read(proj / "to-outside")), "forbidden path: " + (proj / "to-outside"));
  // to-b passes the scope, but the system stops at a.json, which is no folder: ENOTDIR at open.
  EXPECT_EQ(error_of(read(proj / "to-b")), "failed to open file at path: " + (proj / "to-b") +
                                               " with error: Not a directory (os error 20)");

  // Only b.json reachable: the system would have to look at a.json to answer.
  auto narrow = std::make_shared<FileScope>(sys);
  // A second service on the same host and sys with its own narrow scope, so the fixture's pick of
  // proj plays no part.
  FsService only_b(host, narrow, sys);
  narrow->allow_file(proj / "b.json");
  auto call = json_call("read_text_file", {{"path", proj / "to-b"}});
  // a.json, which the system must look at to follow the link, is outside the narrow scope, so the
  // read is refused.
  EXPECT_EQ(error_of(only_b.read_text_file(call)), "forbidden path: " + (proj / "to-b"));
}

TEST_F(fs_service_test, remove_recursive_failures_name_the_folder) {
  const std::string drop = tmp / "dropped";
  make_dir(drop + "/a");
  write_file(drop + "/a/x.json", "x");
  scope->allow_dropped(drop);
  // unlink fails for every name without ".tmp"; the error names the dropped folder, not the file
  // that failed, and x.json stays.
  sys.unlink_errno = EACCES;
  EXPECT_EQ(error_of(remove(drop, Json{{"recursive", true}})),
            "failed to remove path: " + drop + " with error: Permission denied (os error 13)");
  EXPECT_EQ(read_file(drop + "/a/x.json"), "x");
}

}  // namespace
}  // namespace orlune::services
