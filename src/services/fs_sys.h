// The system calls of the file commands, behind one seam so that tests can make any of them
// fail (EACCES, ENOSPC, EIO...) without a real full disk. Every call returns what the libc call
// returns and leaves the error in errno.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <utility>

namespace orlune::services {

class Sys {
 public:
  virtual ~Sys() = default;
  virtual int open(const char* path, int flags, mode_t mode);
  virtual ssize_t read(int fd, void* buf, std::size_t count);
  virtual ssize_t write(int fd, const void* buf, std::size_t count);
  virtual int fsync(int fd);
  virtual int close(int fd);
  virtual int fstat(int fd, struct stat* st);
  virtual int fchmod(int fd, mode_t mode);
  virtual int stat(const char* path, struct stat* st);
  virtual int lstat(const char* path, struct stat* st);
  virtual ssize_t readlink(const char* path, char* buf, std::size_t size);
  virtual int rename(const char* from, const char* to);
  virtual int unlink(const char* path);
  virtual int rmdir(const char* path);
  virtual long pathconf(const char* path, int name);
  virtual std::string getcwd();  // empty on failure
};

// The process's real system calls.
Sys& real_sys();

// "<message> (os error <n>)": the system's message for `err`, as every failure text shows it.
std::string os_error_text(int err);

// An open descriptor, closed when the handle goes. Move-only.
class FileHandle {
 public:
  FileHandle() = default;
  FileHandle(Sys& sys, int fd) : sys_(&sys), fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept : sys_(other.sys_), fd_(std::exchange(other.fd_, -1)) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) {
      reset();
      sys_ = other.sys_;
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { reset(); }

  [[nodiscard]] int fd() const { return fd_; }
  [[nodiscard]] explicit operator bool() const { return fd_ >= 0; }
  // Closes now and reports close's own failure (a deferred write error shows up here); returns
  // 0 or the errno value.
  int close();

 private:
  void reset();
  Sys* sys_ = nullptr;
  int fd_ = -1;
};

}  // namespace orlune::services
