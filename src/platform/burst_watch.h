// When to hand memory back after a burst of calls. Their bodies and answers are freed once
// answered, but the allocator keeps the freed pages in its arenas (the workers' included), so
// after 10,000 calls at once the process would stay about a hundred megabytes larger for good.
// Once a large burst is fully answered, the platform asks the allocator to return them. Plain
// code: the platform does the asking.
#pragma once

#include <cstddef>

namespace orlune::platform {

class BurstWatch {
 public:
  // `burst`: how many calls since the last return make it worth one.
  explicit BurstWatch(std::size_t burst) : burst_(burst) {}

  void opened() { ++since_; }

  // A call was answered and `waiting` are still open: whether to return memory now.
  bool answered(std::size_t waiting) {
    if (waiting > 0 || since_ < burst_) return false;
    since_ = 0;
    return true;
  }

 private:
  std::size_t burst_;
  std::size_t since_ = 0;
};

}  // namespace orlune::platform
