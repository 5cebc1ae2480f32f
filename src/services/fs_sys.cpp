/*
 * Forwards each Sys method to the libc call of the same name, returning its result with errno left
 * as set, and adds the shared helpers: a growing-buffer getcwd, the process-wide Sys, the error
 * text and FileHandle's closing.
 */
#include "services/fs_sys.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace orlune::services {

int Sys::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t Sys::read(int fd, void* buf, std::size_t count) { return ::read(fd, buf, count); }
ssize_t Sys::write(int fd, const void* buf, std::size_t count) { return ::write(fd, buf, count); }
int Sys::fsync(int fd) { return ::fsync(fd); }
int Sys::close(int fd) { return ::close(fd); }
int Sys::fstat(int fd, struct stat* st) { return ::fstat(fd, st); }
int Sys::fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int Sys::stat(const char* path, struct stat* st) { return ::stat(path, st); }
int Sys::lstat(const char* path, struct stat* st) { return ::lstat(path, st); }
ssize_t Sys::readlink(const char* path, char* buf, std::size_t size) {
  return ::readlink(path, buf, size);
}
int Sys::rename(const char* from, const char* to) { return ::rename(from, to); }
int Sys::unlink(const char* path) { return ::unlink(path); }
int Sys::rmdir(const char* path) { return ::rmdir(path); }
long Sys::pathconf(const char* path, int name) { return ::pathconf(path, name); }
std::string Sys::getcwd() {
  // Starts at 4096 bytes and doubles on ERANGE; any other failure gives the empty string.
  std::vector<char> buf(4096);
  for (;;) {
    if (::getcwd(buf.data(), buf.size())) return buf.data();
    if (errno != ERANGE) return {};
    buf.resize(buf.size() * 2);
  }
}

Sys& real_sys() {
  static Sys sys;
  return sys;
}

std::string os_error_text(int err) {
  char buf[256];
  // GNU strerror_r: returns the message, which may or may not live in `buf`.
  const char* message = ::strerror_r(err, buf, sizeof buf);
  // For err 13 the text ends in " (os error 13)".
  return std::string(message) + " (os error " + std::to_string(err) + ")";
}

int FileHandle::close() {
  if (fd_ < 0) return 0;
  // fd_ is set to -1 before close runs, so a failed close is never retried by a later close or the
  // destructor.
  const int rc = sys_->close(std::exchange(fd_, -1));
  return rc == 0 ? 0 : errno;
}

void FileHandle::reset() {
  // Close's result is dropped: the destructor and move assignment have no caller to report it to.
  if (fd_ >= 0) sys_->close(std::exchange(fd_, -1));
}

}  // namespace orlune::services
