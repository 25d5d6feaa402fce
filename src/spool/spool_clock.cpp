/*
 * Backs the spoolers' clock with the system's local time and real condition-variable waits,
 * through one instance made on first use.
 */
#include "spool/spool_clock.h"

namespace revovu {
namespace {

class SystemClock final : public SpoolClock {
  public:
    OleDate Now() override { return OleDate::Now(); }
    bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                 std::chrono::milliseconds timeout, const std::function<bool()>& ready) override {
        // False only when ready() still fails at the timeout.
        return condition.wait_for(lock, timeout, ready);
    }
};

}  // namespace

SpoolClock& SystemSpoolClock() {
    static SystemClock clock;
    return clock;
}

}  // namespace revovu
