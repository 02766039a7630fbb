/*
 * Keeps pending timer ticks and posted functions in one multimap ordered by due time, then by a
 * posting sequence number, so entries due at the same moment run in the order they were added.
 * runOne takes the earliest entry within a limit and moves the clock up to it. It then either
 * re-arms and fires a timer or calls the function; runDue and advance repeat it. Timer entries
 * record the timer's generation, and an entry whose timer has stopped or restarted since is
 * dropped when reached.
 */
#include "toolkit/virtual_clock.h"

#include "toolkit/control.h"

namespace tk {

void VirtualClock::startTimer(Timer& t) {
  // Timer::start bumps the generation, so entries of an earlier start are simply skipped.
  queue_.emplace(std::make_pair(now_ + t.interval(), seq_++), Entry{&t, t.generation(), {}});
}

void VirtualClock::stopTimer(Timer& t) {
  for (auto it = queue_.begin(); it != queue_.end();) {
    if (it->second.timer == &t) {
      it = queue_.erase(it);
    } else {
      ++it;
    }
  }
}

void VirtualClock::post(int delayMs, std::function<void()> fn) {
  queue_.emplace(std::make_pair(now_ + (delayMs < 0 ? 0 : delayMs), seq_++), Entry{nullptr, 0, std::move(fn)});
}

bool VirtualClock::runOne(int64_t limit) {
  if (queue_.empty()) return false;
  auto it = queue_.begin();
  if (it->first.first > limit) return false;
  int64_t due = it->first.first;
  Entry e = std::move(it->second);
  queue_.erase(it);
  if (due > now_) now_ = due;
  if (e.timer) {
    Timer* t = e.timer;
    // A stale entry still returns true, so the loops keep draining.
    if (!t->running() || t->generation() != e.generation) return true;
    // Re-arm before firing, so a timer that stops itself in its handler stays stopped.
    queue_.emplace(std::make_pair(now_ + (t->interval() > 0 ? t->interval() : 1), seq_++),
                   Entry{t, e.generation, {}});
    // The 1 ms floor above keeps a zero interval from re-queuing at the same instant, which would
    // make runDue loop forever.
    t->fire();
  } else if (e.fn) {
    e.fn();
  }
  return true;
}

void VirtualClock::runDue() {
  while (runOne(now_)) {
  }
}

void VirtualClock::advance(int64_t ms) {
  int64_t target = now_ + ms;
  while (runOne(target)) {
  }
  // The clock lands on target even when the queue empties earlier.
  now_ = target;
}

int64_t VirtualClock::nextDue() const { return queue_.empty() ? -1 : queue_.begin()->first.first; }

int64_t VirtualClock::nextPostedDue() const {
  for (const auto& [key, e] : queue_) {
    if (!e.timer) return key.first;
  }
  return -1;
}

bool VirtualClock::hasWorkDueNow() const { return !queue_.empty() && queue_.begin()->first.first <= now_; }

}  // namespace tk
