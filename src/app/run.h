// The process from its entry to the running event loop.
#pragma once

#include <cstddef>
#include <string_view>

namespace orlune {

// 32 characters; the kernel keeps the first 15.
inline constexpr std::string_view kContextThreadName = "generated-context-builder-thread";
inline constexpr std::size_t kContextThreadStack = std::size_t{8} * 1024 * 1024;

inline constexpr std::string_view kThreadSpawnFailure = "unable to create thread with 8MiB stack";
inline constexpr std::string_view kContextFailedLine =
    "the generated context panicked while it was being made\n";
inline constexpr std::string_view kAppBuildFailure = "error occurred while running this app";
inline constexpr std::string_view kSetupFailure = "Failed to setup app: ";

// Never returns: ends the process from the event loop (0 when the window closes) or with
// status 101 on a fatal failure. argv carries --automation for WebDriver sessions.
[[noreturn]] void run(int argc, char** argv);

// The entry that main() calls.
[[noreturn]] void shell_main(int argc, char** argv);

}  // namespace orlune
