// A spooler clock that stands still until the test advances it. Waits end when the clock has
// reached their deadline (they look every millisecond) or when their condition holds.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "spool/spool_clock.h"

namespace revovu::test {

class ManualClock final : public SpoolClock {
  public:
    // Any fixed day will do.
    explicit ManualClock(OleDate start = OleDate::FromFields(2024, 5, 1, 12, 0, 0))
        : start_(start.value()) {}

    OleDate Now() override { return At(elapsed_.load()); }
    // The clock's time that many seconds from now.
    OleDate Later(std::chrono::seconds seconds) const {
        return At(elapsed_.load() + std::chrono::milliseconds(seconds).count());
    }
    void Advance(std::chrono::milliseconds by) { elapsed_ += by.count(); }

    // The length of the last timed wait begun.
    std::chrono::milliseconds LastTimeout() const {
        return std::chrono::milliseconds(lastTimeout_.load());
    }
    // Timed waits begun so far.
    int TimedWaits() const { return timedWaits_.load(); }
    // Waits (real time, up to 5 s) until a timed wait of that length has begun after the
    // first `after` ones; false when none did.
    bool AwaitTimedWait(std::chrono::milliseconds length, int after = 0) const {
        for (int i = 0; i < 5000; ++i) {
            if (timedWaits_.load() > after && lastTimeout_.load() == length.count()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                 std::chrono::milliseconds timeout, const std::function<bool()>& ready) override {
        lastTimeout_ = timeout.count();
        const int64_t deadline = elapsed_.load() + timeout.count();
        ++timedWaits_;
        while (!ready()) {
            if (elapsed_.load() >= deadline) {
                return false;
            }
            condition.wait_for(lock, std::chrono::milliseconds(1));
        }
        return true;
    }

  private:
    OleDate At(int64_t elapsedMs) const {
        return OleDate::FromValue(start_ + static_cast<double>(elapsedMs) / 86400000.0);
    }

    double start_;
    std::atomic<int64_t> elapsed_{0};
    std::atomic<int64_t> lastTimeout_{0};
    std::atomic<int> timedWaits_{0};
};

}  // namespace revovu::test
