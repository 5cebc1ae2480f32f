// Hooks that only the probe build (orlune-configurator-probe) acts on: injected start-up
// failures for the fatal-path tests and the IPC benchmark. The shipped executable links
// seams_off.cpp, where every hook is inert.
#pragma once

#include <optional>
#include <string>

namespace orlune {

struct Seams {
  bool fail_thread_spawn = false;   // ORLUNE_FAULT=thread-spawn
  bool fail_context = false;        // ORLUNE_FAULT=context
  bool fail_app_build = false;      // ORLUNE_FAULT=app-build
  bool fail_ipc_scheme = false;     // ORLUNE_FAULT=ipc-scheme: every IPC fetch fails
  bool fail_raw_body_read = false;  // ORLUNE_FAULT=body-read: reading a raw-bytes call's body fails
  bool bench_ipc = false;           // --bench-ipc: run the greet benchmark, print BENCH_IPC
  bool compositing = false;         // ORLUNE_BENCH_COMPOSITING=1: the other rendering policy
  bool drag_drop_off = false;       // ORLUNE_PROBE_DRAG_DROP=0: the window's drag-and-drop off
  // The probe's own command "probe_unanswered_calls": how many calls the platform holds
  // without an answer.
  bool probe_commands = false;
};

Seams read_seams(int argc, char** argv);

// The benchmark's page script (empty in the shipped build).
std::string bench_ipc_script();

}  // namespace orlune
