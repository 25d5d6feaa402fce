// Brings ports up again whose line went away, whose device restarted, or that could not be
// brought up when they were added, on a thread of its own: a try after 1 s, then after twice
// the wait each time up to 60 s. A try runs under the port list lock; the waits between tries
// hold no lock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "device/port.h"

namespace revovu {

class CPortRecovery {
  public:
    using PortHandle = std::shared_ptr<CPort>;
    using Clock = std::chrono::steady_clock;
    // The ports to look at, in list order.
    using Ports = std::function<std::vector<PortHandle>()>;
    // Runs the try on the port under the port list lock; false without running it when the
    // port has left the list.
    using UnderLock = std::function<bool(const PortHandle&, const std::function<void(CPort&)>&)>;

    CPortRecovery(Ports ports, UnderLock underLock, std::function<void()> portBack);
    ~CPortRecovery();
    CPortRecovery(const CPortRecovery&) = delete;
    CPortRecovery& operator=(const CPortRecovery&) = delete;

    // A port needs recovery: look at the ports again now. Any thread, no lock held.
    void Wake();

  private:
    struct Backoff {
        Clock::time_point due;
        std::chrono::milliseconds wait;
        int tries = 0;
    };

    void Run();
    // Tries every port that is due; the earliest time a port is due next.
    std::optional<Clock::time_point> TryDuePorts();
    // One try: Connect, the stored PIN (once per fault), Initialize. True when the port is up.
    static bool TryBringUp(CPort& port, Backoff& backoff);

    Ports ports_;
    UnderLock underLock_;
    std::function<void()> portBack_;
    std::map<const CPort*, Backoff> backoffs_;  // the recovery thread's own

    std::mutex mutex_;
    std::condition_variable changed_;
    bool woken_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace revovu
