/*
 * Reads the probe's switches from the environment and argv, and injects the start-up failure that
 * ORLUNE_FAULT names. Each hook re-reads the environment on every call, so the single ORLUNE_FAULT
 * value decides which of the context step, the app-build step or the thread spawn fails; any other
 * value fails none of them. bench_ipc_script builds the benchmark page script by splicing the
 * warm-up count into a JavaScript prefix ahead of a fixed body, which reports its result through
 * document.title.
 */
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "app/seams.h"

namespace orlune {
namespace {

// ORLUNE_FAULT names the one fault of the run; platform/fault_hooks_probe.cpp reads it for the
// platform's.
bool fault_is(const char* name) {
  // An unset variable gives null, which matches no step; the match is exact and case-sensitive, so
  // "Context" injects nothing.
  const char* fault = std::getenv("ORLUNE_FAULT");
  return fault && std::strcmp(fault, name) == 0;
}

}  // namespace

void inject_start_fault(StartFault step) {
  if (step == StartFault::context && fault_is("context"))
    throw std::runtime_error("context creation failed (injected fault)");
  if (step == StartFault::app_build && fault_is("app-build"))
    throw std::runtime_error("application build failed (injected fault)");
}

int create_context_thread(pthread_t* thread, const pthread_attr_t* attr, void* (*entry)(void*),
                          void* arg) {
  // EAGAIN comes back without any thread being started, and thread and attr are left untouched.
  if (fault_is("thread-spawn")) return EAGAIN;
  return pthread_create(thread, attr, entry, arg);
}

Seams read_seams(int argc, char** argv) {
  Seams s;
  // Only the exact value "1" turns compositing on; "true", "yes" or " 1" leave it off.
  if (const char* c = std::getenv("ORLUNE_BENCH_COMPOSITING"))
    s.compositing = std::strcmp(c, "1") == 0;
  // Only the exact value "0" turns drag-and-drop off; any other value, or none, leaves it on.
  if (const char* d = std::getenv("ORLUNE_PROBE_DRAG_DROP"))
    s.drag_drop_off = std::strcmp(d, "0") == 0;
  // Always on in this build, unlike the default-constructed Seams of the inert hooks.
  s.probe_commands = true;
  // argv[0] is skipped; the flag may appear anywhere after it, and repeating it changes nothing.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--bench-ipc") == 0) s.bench_ipc = true;
  }
  return s;
}

// 50 warm-up (ORLUNE_BENCH_WARMUP=N: N) and 1,000 timed sequential greet calls, then 20 (+2
// warm-up) calls with a 1 MiB name; the result goes to the page title, which the probe prints as
// a BENCH_IPC line.
std::string bench_ipc_script() {
  long warmup = 50;
  if (const char* w = std::getenv("ORLUNE_BENCH_WARMUP")) {
    char* end = nullptr;
    const long n = std::strtol(w, &end, 10);
    // The value must be a whole decimal in [0, 1000000]: "12abc", "", "-1" and "2000000" keep the
    // default 50, while "0" runs no warm-up calls at all.
    if (end != w && *end == '\0' && n >= 0 && n <= 1000000) warmup = n;
  }
  // The outer function only declares WARMUP so the raw-string body can read it; the body waits for
  // load, two animation frames and 300 ms before timing, and a thrown error also reaches the title
  // as a BENCH_IPC line with an error member.
  return "(function () { var WARMUP = " + std::to_string(warmup) + ";" + R"js(
(function () {
  function stats(a) {
    var s = a.slice().sort(function (x, y) { return x - y; });
    var sum = 0; for (var i = 0; i < s.length; i++) sum += s[i];
    return { n: s.length, min: s[0], median: s[Math.floor(s.length / 2)],
             p99: s[Math.floor(s.length * 0.99)], max: s[s.length - 1], mean: sum / s.length };
  }
  async function runIpc() {
    var invoke = window.__ORLUNE_BRIDGE__.invoke;
    var N = 1000;
    for (var i = 0; i < WARMUP; i++) await invoke('greet', { name: 'bench' });
    var lat = new Array(N), t0 = performance.now();
    for (var j = 0; j < N; j++) {
      var s = performance.now();
      var r = await invoke('greet', { name: 'bench' });
      lat[j] = performance.now() - s;
      if (typeof r !== 'string' || r.indexOf('bench') < 0) throw new Error('bad greet reply');
    }
    var total = performance.now() - t0;
    var big = 'x'.repeat(1048576), blat = [], bigOk = true;
    for (var k = 0; k < 22; k++) {
      var bs = performance.now();
      var br = await invoke('greet', { name: big });
      if (k >= 2) blat.push(performance.now() - bs);
      if (typeof br !== 'string' || br.length < 1048576) bigOk = false;
    }
    var res = { transport: 'orlune-ipc', small: Object.assign(stats(lat), { total_ms: total, mean_from_total_ms: total / N }),
                big_1MiB: Object.assign(stats(blat), { ok: bigOk }), warmup: WARMUP };
    document.title = 'BENCH_IPC ' + JSON.stringify(res);
  }
  window.addEventListener('load', function () {
    requestAnimationFrame(function () { requestAnimationFrame(function () { setTimeout(function () {
      runIpc().catch(function (e) { document.title = 'BENCH_IPC ' + JSON.stringify({ error: String(e) }); });
    }, 300); }); });
  });
})();
})();
)js";
}

}  // namespace orlune
