// The daemon's half of the shared outbox, on the main loop's thread: it claims due messages
// for each of its ports when one is queued (NOTIFY), when an outcome frees a place, when a
// send time comes or another daemon's lease runs out, and hands them to the library. At most
// kClaimsPerPort messages per port are claimed at once, so a daemon takes no more than its
// ports can send soon, and one that dies can have sent at most the one in flight per port
// without its outcome written. While the database is away it claims nothing and tries again
// with a growing pause.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "daemon_log.h"
#include "pg_store.h"
#include "served_ports.h"

namespace revovu::daemon {

class SharedOutbox {
  public:
    // Gives a claimed message to the library; a refusal is recorded as its outcome.
    using Hand = std::function<void(const Outgoing&)>;

    SharedOutbox(PgStore& store, const ServedPorts& ports, Log& log, Hand hand);

    // A claim pass at the next Run.
    void Wake() { passDue_ = true; }
    // The descriptor to poll, -1 for none.
    int fd() const { return store_.ListenSocket(); }
    // Until Run must be called again; -1 for no time.
    int TimeoutMs() const;
    // After each poll; readable tells whether fd() was.
    void Run(bool readable);

  private:
    using Clock = std::chrono::steady_clock;

    void Pass();
    void ScheduleNext(const std::vector<std::string>& services);
    void Retry();
    void NoticeDown();

    PgStore& store_;
    const ServedPorts& ports_;
    Log& log_;
    Hand hand_;
    bool passDue_ = true;
    bool down_ = false;
    uint64_t outcomesSeen_ = 0;
    Clock::time_point nextPass_ = Clock::time_point::max();
    Clock::time_point nextRenewal_ = Clock::time_point::max();
    Clock::time_point nextRetry_ = Clock::time_point::max();
    std::chrono::milliseconds pause_{0};
};

}  // namespace revovu::daemon
