// The start-up failures, each run as a real process: its standard error and exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The current process environment, which is copied for the child.
extern char** environ;

namespace {

struct ProcessResult {
  int status = -1;
  std::string err;
};

// Runs `exe` with the current environment minus the display variables, plus `extra`.
ProcessResult run_without_display(const std::string& exe, const std::vector<std::string>& extra) {
  // Display variables are dropped so the child cannot open a display. Any inherited ORLUNE_FAULT
  // is dropped too, so only extra can set one.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
        v.rfind("ORLUNE_FAULT=", 0) == 0) {
      continue;
    }
    env.push_back(v);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  // envp points into env's strings, so env must outlive the spawn.
  std::vector<char*> envp;
  for (auto& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);

  // mkstemp fills in the X's in place and opens the file. The child's stderr is duplicated onto
  // it, and its stdout goes to /dev/null.
  char path[] = "/tmp/orlune-startup-XXXXXX";
  int fd = mkstemp(path);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string arg0 = exe;
  char* argv[] = {arg0.data(), nullptr};
  pid_t pid = 0;
  ProcessResult r;
  // If the spawn fails, status stays -1. Otherwise a normal exit gives its code, and a signal
  // gives 128 plus the signal number.
  if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data()) == 0) {
    int ws = 0;
    waitpid(pid, &ws, 0);
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
  }
  posix_spawn_file_actions_destroy(&actions);
  close(fd);
  // The file is read back by path after the child has exited, then removed.
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  r.err = ss.str();
  std::remove(path);
  return r;
}

struct Case {
  const char* label;
  const char* exe;
  // An empty fault means no ORLUNE_FAULT is set for the child.
  const char* fault;
  std::string starts;  // the report's first bytes
  std::string ends;    // its last bytes
};

// Makes gtest print a case by its label.
void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

class StartupFailure : public ::testing::TestWithParam<Case> {};

// The process must exit with 101, and stderr must start and end with the expected text. The file
// and line between them are not checked.
TEST_P(StartupFailure, reports_on_stderr_and_exits_101) {
  const Case& c = GetParam();
  std::vector<std::string> extra;
  if (*c.fault) extra.push_back(std::string("ORLUNE_FAULT=") + c.fault);
  ProcessResult r = run_without_display(c.exe, extra);
  EXPECT_EQ(r.status, 101) << r.err;
  EXPECT_EQ(r.err.rfind(c.starts, 0), 0u) << r.err;
  // Keeps substr in range when the report is shorter than the expected ending.
  ASSERT_GE(r.err.size(), c.ends.size()) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - c.ends.size()), c.ends) << r.err;
}

// Each instance is named after its case's label.
INSTANTIATE_TEST_SUITE_P(
    startup_test, StartupFailure,
    ::testing::Values(
        Case{"context_fails_on_its_thread", ORLUNE_PROBE_EXE, "context",
             "thread 'generated-context-builder-thread' panicked at ",
             ":\ncontext creation failed (injected fault)\n"
             "the generated context panicked while it was being made\n"},
        Case{"context_thread_cannot_start", ORLUNE_PROBE_EXE, "thread-spawn",
             "thread 'main' panicked at ",
             ":\nunable to create thread with 8MiB stack: Resource temporarily unavailable "
             "(os error 11)\n"},
        Case{"application_cannot_be_built", ORLUNE_PROBE_EXE, "app-build",
             "thread 'main' panicked at ",
             ":\nerror occurred while running this app: application build failed (injected "
             "fault)\n"},
        Case{"no_display", ORLUNE_PROBE_EXE, "", "thread 'main' panicked at ",
             ":\nFailed to setup app: cannot open display: \n"},
        // The shipped executable has no fault hooks: it gets as far as the display.
        Case{"shipped_build_ignores_fault_hooks", ORLUNE_SHIPPED_EXE, "context",
             "thread 'main' panicked at ", ":\nFailed to setup app: cannot open display: \n"}),
    [](const auto& p) { return std::string(p.param.label); });

}  // namespace
