// Hooks that only the probe build (orlune-configurator-probe) acts on: injected start-up
// failures for the fatal-path tests and the IPC benchmark. The shipped executable links
// seams_off.cpp, where every hook is inert and no failure is injected; the platform's own fault
// hooks are chosen the same way (platform/fault_hooks.h).
#pragma once

#include <pthread.h>

#include <optional>
#include <string>

namespace orlune {

struct Seams {
  bool bench_ipc = false;      // --bench-ipc: run the greet benchmark, print BENCH_IPC
  bool compositing = false;    // ORLUNE_BENCH_COMPOSITING=1: the other rendering policy
  bool drag_drop_off = false;  // ORLUNE_PROBE_DRAG_DROP=0: the window's drag-and-drop off
  // The probe's own command "probe_unanswered_calls": how many calls the platform holds
  // without an answer.
  bool probe_commands = false;
};

Seams read_seams(int argc, char** argv);

// The start-up steps a probe run can be made to fail at (ORLUNE_FAULT=context, app-build).
enum class StartFault { context, app_build };
// Throws the failure injected at `step`, if any.
void inject_start_fault(StartFault step);
// pthread_create for the context thread; the probe with ORLUNE_FAULT=thread-spawn answers EAGAIN
// instead, as if no thread could be started.
int create_context_thread(pthread_t* thread, const pthread_attr_t* attr, void* (*entry)(void*),
                          void* arg);

// The benchmark's page script (empty in the shipped build).
std::string bench_ipc_script();

}  // namespace orlune
