// Fatal failures: one report on standard error, then exit status 101.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

namespace orlune {

inline constexpr int kFatalExitStatus = 101;

// "thread '<thread>' panicked at <file>:<line>:\n<message>\n"
std::string fatal_report_text(std::string_view thread, std::string_view message,
                              const std::source_location& where);

// Writes the report for the calling thread and ends the process with status 101 at once.
[[noreturn]] void fatal(std::string_view message,
                        const std::source_location& where = std::source_location::current());

// Names the calling thread for reports (and, cut to the kernel's 15 bytes, for debuggers).
void set_current_thread_name(std::string_view name);
std::string current_thread_name();

}  // namespace orlune
