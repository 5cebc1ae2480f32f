/*
 * Runs asynchronous tasks on an asio thread pool that the first spawn creates, sized from
 * ORLUNE_WORKER_THREADS or the processor count.
 */
#include "channel/task_pool.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <thread>

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

namespace orlune {

std::size_t worker_count(std::optional<std::string_view> setting, std::size_t processors) {
  if (setting) {
    std::size_t n = 0;
    auto [p, ec] = std::from_chars(setting->data(), setting->data() + setting->size(), n);
    // The whole setting must parse as a positive decimal: "4" gives 4, while "0", "4x", "" or "-2"
    // fall back.
    if (ec == std::errc{} && p == setting->data() + setting->size() && n > 0) return n;
  }
  // hardware_concurrency may report 0, so at least one worker is kept.
  return processors > 0 ? processors : 1;
}

LazyThreadPool::LazyThreadPool() = default;

LazyThreadPool::~LazyThreadPool() {
  if (pool_) {
    // stop abandons queued tasks that have not started, then join waits for the workers; no pool
    // exists if nothing was ever spawned.
    pool_->stop();
    pool_->join();
  }
}

void LazyThreadPool::spawn(std::function<void()> task) {
  // call_once makes concurrent first spawns create exactly one pool; the environment is read only
  // then.
  std::call_once(once_, [this] {
    const char* env = std::getenv(std::string(kWorkerThreadsVar).c_str());
    auto n = worker_count(env ? std::optional<std::string_view>(env) : std::nullopt,
                          std::thread::hardware_concurrency());
    pool_ = std::make_unique<asio::thread_pool>(n);
  });
  asio::post(*pool_, std::move(task));
}

}  // namespace orlune
