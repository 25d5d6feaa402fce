// What the outbox and the inbox spooler share: their thread, the stopped state, the "active"
// setting, and the controls the spooler functions reach.
#pragma once

#include <atomic>
#include <cstdint>

#include "spool/spooler_thread.h"

namespace revovu {

class CSpoolerControl {
  public:
    bool Stopped() const { return thread_.Stopped(); }
    bool CreateThread() { return thread_.Create(); }
    // Returns when the thread has ended; the spooler is stopped then.
    void EndThread() { thread_.End(); }
    // A pass or poll at once, while not stopped.
    void RunNow() { thread_.RunNow(); }
    // The "Outbox Active" or "Inbox Active" setting; set by starting, cleared by stopping.
    int32_t Active() const { return active_.load(); }
    void SetActive(int32_t active) { active_ = active; }

  protected:
    CSpoolerControl(SpoolClock& clock, SpoolerThread::Work work, SpoolerThread::Interval interval)
        : thread_(clock, std::move(work), std::move(interval)) {}
    // The work uses the derived spooler: it ends the thread in its own destructor.
    ~CSpoolerControl() = default;

    // Marks the spooler active; true when it was stopped and runs now.
    bool Resume() {
        active_ = 1;
        if (!thread_.Stopped()) {
            return false;
        }
        thread_.SetStopped(false);
        return true;
    }
    // Marks the spooler inactive and stopped.
    void Halt() {
        active_ = 0;
        thread_.SetStopped(true);
    }

    SpoolerThread thread_;

  private:
    std::atomic<int32_t> active_{0};
};

}  // namespace revovu
