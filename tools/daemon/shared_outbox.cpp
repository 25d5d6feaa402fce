#include "shared_outbox.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/timing.h"

namespace revovu::daemon {
namespace {

// Enough that a port never waits for its next message: one sends, one is ready.
constexpr int kClaimsPerPort = 2;
// The shortest time to the next pass, so a message another daemon is claiming just then does
// not make this one spin.
constexpr int64_t kLeastWaitMs = 20;

// The first pause before connecting again, doubled after every failure up to the most, which
// stays below the lease: a daemon that lived through an outage writes its outcomes before the
// others take its claims.
const TimingConstant kStoreRetry{"Store Retry", 500};
const TimingConstant kStoreRetryMost{"Store Retry Most", 10000};

// The port's own spelling of a service a row names in any letter case: the library finds its
// services by the exact name.
std::string ServiceNamed(const ServedPort& port, const std::string& name) {
    const auto found =
        std::find_if(port.services.begin(), port.services.end(),
                     [&](const std::string& served) { return SameServiceName(served, name); });
    return found != port.services.end() ? *found : name;
}

}  // namespace

SharedOutbox::SharedOutbox(PgStore& store, const ServedPorts& ports, Log& log, Hand hand)
    : store_(store),
      ports_(ports),
      log_(log),
      hand_(std::move(hand)),
      pause_(kStoreRetry.Duration()) {}

int SharedOutbox::TimeoutMs() const {
    if (!down_ && (passDue_ || store_.outcomes() != outcomesSeen_)) {
        return 0;  // a message was queued, or a place became free
    }
    const Clock::time_point next = down_ ? nextRetry_ : std::min(nextPass_, nextRenewal_);
    if (next == Clock::time_point::max()) {
        return -1;
    }
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
    return static_cast<int>(std::clamp<int64_t>(ms, 0, 24 * 3600 * 1000));
}

void SharedOutbox::Run(bool readable) {
    if (down_) {
        if (Clock::now() >= nextRetry_) {
            Retry();
        }
        return;
    }
    if (readable && store_.TakeNotifications()) {
        passDue_ = true;
    }
    const Clock::time_point now = Clock::now();
    if (store_.outcomes() != outcomesSeen_ || now >= nextPass_) {
        passDue_ = true;
    }
    if (now >= nextRenewal_) {
        nextRenewal_ = Clock::time_point::max();
        if (store_.HoldsClaims() && store_.RenewLeases()) {
            nextRenewal_ = now + store_.lease() / 3;
        }
    }
    if (passDue_ && store_.up()) {
        Pass();
    }
    if (!store_.up()) {
        NoticeDown();
    }
}

void SharedOutbox::Pass() {
    passDue_ = false;
    outcomesSeen_ = store_.outcomes();
    std::vector<std::string> waiting;  // the services of ports with room for more
    for (const ServedPort& port : ports_.All()) {
        const int room = kClaimsPerPort - store_.InFlight(port.name);
        if (room <= 0) {
            continue;
        }
        std::vector<Outgoing> claimed = store_.Claim(port.name, port.services, room);
        for (Outgoing& m : claimed) {
            m.service = ServiceNamed(port, m.service);
            hand_(m);
        }
        if (static_cast<int>(claimed.size()) < room) {
            waiting.insert(waiting.end(), port.services.begin(), port.services.end());
        }
    }
    if (store_.HoldsClaims() && nextRenewal_ == Clock::time_point::max()) {
        nextRenewal_ = Clock::now() + store_.lease() / 3;
    }
    ScheduleNext(waiting);
}

// The next pass comes when a waiting message's send time does or another daemon's lease
// ends; a queued message or an outcome wakes one sooner.
void SharedOutbox::ScheduleNext(const std::vector<std::string>& services) {
    nextPass_ = Clock::time_point::max();
    const NextDue next = store_.Next(services);
    for (const std::optional<int64_t>& ms : {next.queuedMs, next.leaseMs}) {
        if (ms) {
            nextPass_ = std::min(
                nextPass_, Clock::now() + std::chrono::milliseconds(std::max(*ms, kLeastWaitMs)));
        }
    }
}

void SharedOutbox::NoticeDown() {
    if (down_) {
        return;
    }
    down_ = true;
    pause_ = kStoreRetry.Duration();
    nextRetry_ = Clock::now() + pause_;
    log_.Line("the store went away (" + store_.error() +
              "): no new messages are claimed until it is back");
}

void SharedOutbox::Retry() {
    size_t written = 0;
    if (!store_.Reconnect(written)) {
        pause_ = std::min(pause_ * 2, std::chrono::milliseconds(kStoreRetryMost.Ms()));
        nextRetry_ = Clock::now() + pause_;
        return;
    }
    down_ = false;
    passDue_ = true;
    nextRetry_ = Clock::time_point::max();
    nextRenewal_ = Clock::now() + store_.lease() / 3;
    log_.Line("the store is back: " + std::to_string(written) +
              (written == 1 ? " outcome" : " outcomes") + " written that had to wait");
}

}  // namespace revovu::daemon
