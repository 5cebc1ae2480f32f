// Where asynchronous commands run.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

namespace asio {
class thread_pool;
}

namespace orlune {

class TaskRunner {
 public:
  virtual ~TaskRunner() = default;
  virtual void spawn(std::function<void()> task) = 0;
};

// An asio::thread_pool created on first use, with one worker per processor unless
// ORLUNE_WORKER_THREADS says otherwise.
class LazyThreadPool final : public TaskRunner {
 public:
  LazyThreadPool();
  ~LazyThreadPool() override;
  void spawn(std::function<void()> task) override;

 private:
  std::once_flag once_;
  std::unique_ptr<asio::thread_pool> pool_;
};

inline constexpr std::string_view kWorkerThreadsVar = "ORLUNE_WORKER_THREADS";

// The worker count for a value of ORLUNE_WORKER_THREADS (nullopt: unset) on a machine with
// `processors` processors: a positive decimal integer wins, anything else falls back.
std::size_t worker_count(std::optional<std::string_view> setting, std::size_t processors);

}  // namespace orlune
