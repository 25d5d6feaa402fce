/*
 * Keeps one thread that passes over the listed ports, tries those whose wait has run out and then
 * sleeps until the earliest next try or a wake. The mutex guards just the two flags; the table of
 * waits needs none, since that thread alone uses it. Each try goes through the callback that takes
 * the port list lock, and the notice that a port is back follows once that callback has returned.
 */
#include "spool/port_recovery.h"

#include <algorithm>

#include "platform/timing.h"

namespace revovu {
namespace {

const TimingConstant kReconnectFirstWait{"Reconnect First Wait", 1000};
const TimingConstant kReconnectLongestWait{"Reconnect Longest Wait", 60000};

}  // namespace

CPortRecovery::CPortRecovery(Ports ports, UnderLock underLock, std::function<void()> portBack)
    : ports_(std::move(ports)),
      underLock_(std::move(underLock)),
      portBack_(std::move(portBack)),
      thread_(&CPortRecovery::Run, this) {}

CPortRecovery::~CPortRecovery() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void CPortRecovery::Wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    changed_.notify_all();
}

void CPortRecovery::Run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // Cleared before the pass, so a wake that comes during it ends the next wait at once
        // instead of being lost.
        woken_ = false;
        lock.unlock();
        const std::optional<Clock::time_point> next = TryDuePorts();
        lock.lock();
        const auto wakeOrStop = [this] { return stopping_ || woken_; };
        if (next) {
            changed_.wait_until(lock, *next, wakeOrStop);
        } else {
            changed_.wait(lock, wakeOrStop);
        }
    }
}

std::optional<CPortRecovery::Clock::time_point> CPortRecovery::TryDuePorts() {
    std::map<const CPort*, Backoff> still;
    std::optional<Clock::time_point> next;
    for (const PortHandle& port : ports_()) {
        auto known = backoffs_.find(port.get());
        if (!port->NeedsRecovery()) {
            if (known != backoffs_.end()) {
                portBack_();  // brought up meanwhile by another caller's Initialize
            }
            continue;
        }
        Backoff backoff = known != backoffs_.end()
                              ? known->second
                              : Backoff{Clock::now() + kReconnectFirstWait.Duration(),
                                        kReconnectFirstWait.Duration()};
        if (Clock::now() >= backoff.due) {
            bool up = false;
            // For a port that left the list the try does not run and up stays false; its entry
            // goes with the next pass, which no longer lists it.
            underLock_(port, [&](CPort& listed) { up = TryBringUp(listed, backoff); });
            if (up) {
                portBack_();
                continue;
            }
            // With 1000 and 60000 ms, failed tries are followed by waits of 2, 4, 8, 16, 32 and
            // then 60 s, not 64.
            backoff.wait = std::min(backoff.wait * 2, kReconnectLongestWait.Duration());
            backoff.due = Clock::now() + backoff.wait;
        }
        next = next ? std::min(*next, backoff.due) : backoff.due;
        still[port.get()] = backoff;
    }
    // Ports that are up are not carried over, so a later fault starts from the first wait again.
    backoffs_ = std::move(still);
    return next;
}

// A wrong stored PIN is entered once only: the port marks a refused one and sends it no more,
// since every refusal costs the SIM one of its tries.
bool CPortRecovery::TryBringUp(CPort& port, Backoff& backoff) {
    ++backoff.tries;
    port.LogCom("Reconnect(" + port.GetPortName() + "): Try " + std::to_string(backoff.tries) +
                "\n");
    if (!port.Connect()) {
        return false;
    }
    if (port.GetPinState() == kPinSimPin && port.EnterStoredPin() != kStoredPinAccepted) {
        return false;
    }
    return port.Initialize() == 1;
}

}  // namespace revovu
