// Bookkeeping of the calls the web view handed over: the ones waiting for their answer, and the
// ones the channel will never answer (a wrong invoke key). Those are parked rather than
// released, so the engine does not settle the page's call on its own; but only while their page
// lives, and at most `max_parked` of them, oldest first out. Once their page is gone they are
// finished, since the engine keeps an unfinished request's record for as long as it lives.
// Plain code: the handle type is the platform's owner of the engine's request (any movable type
// in tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <utility>

namespace orlune::platform {

template <class Handle>
class CallBook {
 public:
  explicit CallBook(std::size_t max_parked) : max_parked_(max_parked) {}

  // A call about to go to the channel; the id finds it again when its answer is due.
  std::uint64_t open(Handle handle) {
    const std::uint64_t id = next_id_++;
    open_.emplace(id, std::move(handle));
    return id;
  }

  // The answer of call `id` is due: its handle, once.
  std::optional<Handle> answer(std::uint64_t id) {
    auto it = open_.find(id);
    if (it == open_.end()) return std::nullopt;
    Handle h = std::move(it->second);
    open_.erase(it);
    return h;
  }

  // The channel discarded call `id`: it is parked, unanswered. Beyond the cap the oldest parked
  // handle is released (still unanswered).
  void never_answered(std::uint64_t id) {
    auto h = answer(id);
    if (!h) return;
    parked_.push_back(std::move(*h));
    while (parked_.size() > max_parked_) parked_.pop_front();
  }

  // The page that made the parked calls is gone (a new document, or its process ended): each
  // parked handle goes to `finish`, which settles it for the engine (nobody reads the answer
  // now), oldest first. Returns how many there were.
  template <class Finish>
  std::size_t page_gone(Finish&& finish) {
    std::deque<Handle> gone = std::exchange(parked_, {});
    for (Handle& h : gone) finish(std::move(h));
    return gone.size();
  }

  [[nodiscard]] std::size_t waiting() const { return open_.size(); }
  [[nodiscard]] std::size_t parked() const { return parked_.size(); }

 private:
  std::size_t max_parked_;
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, Handle> open_;
  std::deque<Handle> parked_;
};

}  // namespace orlune::platform
