// "plugin:fs|read_text_file": the file's bytes as they are. They are not checked as UTF-8: the
// page's decoder repairs them and drops a byte-order mark.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "services/fs_command.h"
#include "services/fs_service.h"

namespace orlune::services {
namespace {

// Room for a file whose size is unknown (not a regular file) or that grew while it was read.
constexpr std::size_t kMinRead = std::size_t{64} * 1024;

std::string read_failure(std::string_view path, std::string_view error) {
  return with_error("failed to read file as text at path: ", path, error);
}

}  // namespace

Outcome FsService::read_text_file(Invocation& call) {
  auto args = read_json_args(call);
  if (auto* e = std::get_if<std::string>(&args)) return Outcome::error(std::move(*e));
  auto target = resolve(call, std::move(std::get<0>(args).first), true);
  if (auto* e = std::get_if<std::string>(&target)) return Outcome::error(std::move(*e));
  const auto& t = std::get<Resolved>(target);
  if (has_nul(t.resolved)) return Outcome::error(open_failure(t.shown, kNulPathText));

  FileHandle file(sys_, sys_.open(t.system.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0));
  if (!file) return Outcome::error(open_failure(t.shown, os_error_text(errno)));
  // The bytes are read straight into the answer, which goes to the page as it is: one byte more
  // than the size the file has now, so that the read which finds its end needs no other buffer.
  // A file that grows meanwhile gets more room; the answer is cut to what was read.
  std::size_t room = kMinRead;
  struct stat st {};
  if (sys_.fstat(file.fd(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0) {
    room = static_cast<std::size_t>(st.st_size) + 1;
  }
  Bytes data(room);
  std::size_t got = 0;
  for (;;) {
    if (got == data.size()) data.resize(data.size() + std::max(kMinRead, data.size() / 2));
    const ssize_t n = sys_.read(file.fd(), data.data() + got, data.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Outcome::error(read_failure(t.shown, os_error_text(errno)));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  data.resize(got);
  return Outcome::bytes(std::move(data));
}

}  // namespace orlune::services
