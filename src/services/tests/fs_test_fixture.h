// The file commands' test fixture: the service over a real temporary folder, with chosen
// system calls made to fail through the seam.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/testing/fake_host.h"
#include "services/fs_service.h"
#include "test_support.h"

namespace orlune::services::testing {

// Makes chosen system calls fail with a chosen errno; everything else is the real call.
struct FaultySys : Sys {
  std::string open_match;  // fail the opens whose path contains this
  int open_errno = 0;
  std::size_t write_budget = SIZE_MAX;  // bytes written before writes fail
  int write_errno = 0;
  int read_errno = 0;
  std::size_t read_cap = SIZE_MAX;  // most bytes one read returns
  std::function<void()> on_read;    // runs before every read
  int fstat_errno = 0;
  int fsync_errno = 0;
  int rename_errno = 0;
  int unlink_errno = 0;
  int close_errno = 0;             // closing a temporary file fails (it is closed all the same)
  int dir_open_errno = 0;          // opening a folder fails
  int dir_fsync_errno = 0;         // syncing a folder fails
  std::function<void()> on_write;  // runs before every write
  long name_max = 0;               // what pathconf answers for _PC_NAME_MAX; 0: the system's

  // What the write did to the folder, in order: "rename <to>" and "sync-dir <folder>".
  std::vector<std::string> log() {
    std::lock_guard lock(mutex);
    return log_;
  }

  int open(const char* path, int flags, mode_t mode) override {
    if (open_errno && std::string_view(path).find(open_match) != std::string_view::npos) {
      errno = open_errno;
      return -1;
    }
    if (dir_open_errno && (flags & O_DIRECTORY)) {
      errno = dir_open_errno;
      return -1;
    }
    const int fd = Sys::open(path, flags, mode);
    std::lock_guard lock(mutex);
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
    if (on_read) on_read();
    if (read_errno) {
      errno = read_errno;
      return -1;
    }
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
    if (rc == 0) log_.push_back("rename " + std::string(to));
    return rc;
  }
  long pathconf(const char* path, int name) override {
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
  std::mutex mutex;
  std::map<int, std::string> folders_, temps_;
  std::vector<std::string> log_, temps_opened_;
};

class fs_service_test : public ::testing::Test {
 protected:
  fs_service_test()
      : scope(std::make_shared<FileScope>(sys)), fs(host, scope, sys), proj(tmp / "proj") {
    make_dir(proj);
  }

  void pick(const std::string& folder, bool recursive = false) {
    scope->allow_directory(folder, recursive);
  }
  Outcome exists(const std::string& path) {
    auto call = json_call("exists", {{"path", path}});
    return fs.exists(call);
  }
  Outcome read(const std::string& path) {
    auto call = json_call("read_text_file", {{"path", path}});
    return fs.read_text_file(call);
  }
  Outcome write(const std::string& path, std::string_view text) {
    auto call = write_call(path, bytes_of(text));
    return fs.write_text_file(call);
  }
  Outcome remove(const std::string& path, const Json& options = nullptr) {
    Json body = {{"path", path}};
    if (!options.is_null()) body["options"] = options;
    auto call = json_call("remove", body);
    return fs.remove(call);
  }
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

// A name of `size` bytes ending in ".json", made of `unit` repeated.
inline std::string long_name(std::size_t size, std::string_view unit = "a") {
  std::string name;
  while (name.size() + unit.size() + 5 <= size) name += unit;
  name.append(size - 5 - name.size(), 'z');
  return name + ".json";
}

}  // namespace orlune::services::testing
