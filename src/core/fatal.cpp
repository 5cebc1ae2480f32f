/*
 * Writes a panic-style report to standard error and ends the process at once, naming the thread by
 * the per-thread name that set_current_thread_name stores.
 */
#include "core/fatal.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace orlune {
namespace {

// Per thread, so each thread reports its own name without locking.
thread_local std::string t_name;

}  // namespace

std::string fatal_report_text(std::string_view thread, std::string_view message,
                              const std::source_location& where) {
  std::string out = "thread '";
  out.append(thread.empty() ? "<unnamed>" : thread)
      .append("' panicked at ")
      .append(where.file_name())
      .append(":")
      .append(std::to_string(where.line()))
      .append(":\n")
      .append(message)
      .append("\n");
  return out;
}

void fatal(std::string_view message, const std::source_location& where) {
  const std::string report = fatal_report_text(current_thread_name(), message, where);
  std::fwrite(report.data(), 1, report.size(), stderr);
  std::fflush(stderr);
  // _Exit skips atexit handlers and destructors, so no other code runs after the report.
  std::_Exit(kFatalExitStatus);
}

void set_current_thread_name(std::string_view name) {
  t_name = std::string(name);
  // The kernel keeps at most 15 bytes plus the terminator and refuses a longer name, so only the
  // report keeps the full name.
  pthread_setname_np(pthread_self(), t_name.substr(0, 15).c_str());
}

std::string current_thread_name() {
  // Without a stored name the kernel's name is used; an empty one is reported as <unnamed>.
  if (!t_name.empty()) return t_name;
  char buf[16] = {};
  pthread_getname_np(pthread_self(), buf, sizeof buf);
  return buf;
}

}  // namespace orlune
