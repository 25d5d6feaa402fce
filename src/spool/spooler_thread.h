// The worker thread each spooler runs: it waits to be woken or for its time-out, then does its
// work (a pass over the outbox, a poll of the inbox). Woken with the run-now flag it works at
// once unless stopped; woken without the continue flag it ends.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/dispatching_wait.h"
#include "spool/spool_clock.h"

namespace revovu {

class SpoolerThread {
  public:
    using Work = std::function<void()>;
    // The wait before the next timed run while not stopped; nothing waits until woken.
    using Interval = std::function<std::optional<std::chrono::milliseconds>()>;

    SpoolerThread(SpoolClock& clock, Work work, Interval interval);
    ~SpoolerThread();
    SpoolerThread(const SpoolerThread&) = delete;
    SpoolerThread& operator=(const SpoolerThread&) = delete;

    // False when the thread is running already.
    bool Create();
    // Returns when the thread has ended, dispatching the caller's window messages meanwhile.
    void End();
    bool Running() const { return running_.load(); }

    // Sets the continue flag and the event: the thread waits anew (with a fresh time-out).
    void Wake();
    // Asks for a run at once (done only while not stopped).
    void RunNow();
    // Asks for a run at once, also while stopped; none once the thread is being ended.
    void RunNowEvenStopped();
    // A stopped spooler waits without time-out and does no work; the thread goes on.
    void SetStopped(bool stopped);
    bool Stopped() const { return stopped_.load(); }

  private:
    struct Woken {
        bool signalled = false;
        bool runNow = false;
        bool forced = false;
        bool carryOn = false;
    };
    void Loop(std::shared_ptr<Completion> exited);
    Woken WaitForWake();

    SpoolClock& clock_;
    Work work_;
    Interval interval_;

    std::mutex mutex_;
    std::condition_variable signal_;
    bool event_ = true;  // manual-reset: stays set until the thread takes the wake
    bool continue_ = false;
    bool ending_ = false;  // End was called: no wake carries the thread on
    bool runNow_ = false;
    bool forcedRun_ = false;
    std::atomic<bool> stopped_{true};

    std::thread thread_;
    std::shared_ptr<Completion> exited_;
    std::atomic<bool> running_{false};
};

}  // namespace revovu
