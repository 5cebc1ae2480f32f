/*
 * Inert hooks: every seam off, an empty benchmark script, no injected fault, and a plain
 * pthread_create for the context thread.
 */
#include "app/seams.h"

namespace orlune {

Seams read_seams(int, char**) { return {}; }
std::string bench_ipc_script() { return {}; }
void inject_start_fault(StartFault) {}
int create_context_thread(pthread_t* thread, const pthread_attr_t* attr, void* (*entry)(void*),
                          void* arg) {
  return pthread_create(thread, attr, entry, arg);
}

}  // namespace orlune
