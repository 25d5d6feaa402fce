#include "spool/spooler_thread.h"

#include <utility>

namespace revovu {

SpoolerThread::SpoolerThread(SpoolClock& clock, Work work, Interval interval)
    : clock_(clock), work_(std::move(work)), interval_(std::move(interval)) {}

SpoolerThread::~SpoolerThread() {
    End();
}

bool SpoolerThread::Create() {
    if (thread_.joinable()) {
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        event_ = false;
        continue_ = false;
        ending_ = false;
    }
    exited_ = std::make_shared<Completion>();
    running_ = true;
    thread_ = std::thread([this, exited = exited_] { Loop(exited); });
    return true;
}

void SpoolerThread::End() {
    if (!thread_.joinable()) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        continue_ = false;
        ending_ = true;
        stopped_ = true;
        event_ = true;
    }
    signal_.notify_all();
    exited_->WaitDispatching();
    thread_.join();
}

void SpoolerThread::Wake() {
    {
        std::lock_guard lock(mutex_);
        continue_ = true;
        event_ = true;
    }
    signal_.notify_all();
}

void SpoolerThread::RunNow() {
    {
        std::lock_guard lock(mutex_);
        runNow_ = true;
    }
    Wake();
}

void SpoolerThread::RunNowEvenStopped() {
    {
        std::lock_guard lock(mutex_);
        forcedRun_ = true;
    }
    Wake();
}

void SpoolerThread::SetStopped(bool stopped) {
    stopped_ = stopped;
}

// The flags are taken and the event reset in one step, so a wake that arrives while the work
// runs is kept for the next wait instead of being lost.
SpoolerThread::Woken SpoolerThread::WaitForWake() {
    std::unique_lock lock(mutex_);
    const auto interval = stopped_ ? std::nullopt : interval_();
    Woken woken;
    if (interval) {
        woken.signalled = clock_.WaitFor(lock, signal_, *interval, [this] { return event_; });
    } else {
        signal_.wait(lock, [this] { return event_; });
        woken.signalled = true;
    }
    if (!woken.signalled) {
        return woken;
    }
    woken.runNow = std::exchange(runNow_, false);
    woken.forced = std::exchange(forcedRun_, false);
    // A host thread that queues while the spooler is being ended sets the continue flag
    // again; the end must win, or the thread would wait on and the end never return.
    woken.carryOn = continue_ && !ending_;
    if (woken.carryOn) {
        event_ = false;
        continue_ = false;
    }
    return woken;
}

void SpoolerThread::Loop(std::shared_ptr<Completion> exited) {
    for (;;) {
        const Woken woken = WaitForWake();
        if (!woken.signalled || (woken.runNow && !stopped_) || (woken.forced && woken.carryOn)) {
            work_();
        }
        if (woken.signalled && !woken.carryOn) {
            break;
        }
    }
    running_ = false;
    exited->Set();
}

}  // namespace revovu
