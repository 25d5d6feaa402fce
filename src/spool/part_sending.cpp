#include "spool/part_sending.h"

#include <thread>

#include "platform/timing.h"

namespace revovu {
namespace {

const TimingConstant kResendPause{"Resend Pause", 400};

// The tries of one part; their number.
int32_t TryPart(COutboxEntry& entry, int32_t number, const std::string& part, bool onlyPart,
                int32_t limit, const PartSender& send, SpoolClock& clock) {
    int32_t tries = 0;
    while (tries <= limit) {
        ++tries;
        int32_t errorCode = -1;
        if (send(number, part, errorCode)) {
            entry.lastActionTime = clock.Now();
            if (entry.status != kEntryFailed || onlyPart) {
                entry.status = kEntrySent;
            }
            break;
        }
        std::this_thread::sleep_for(kResendPause.Duration());
        entry.lastActionTime = clock.Now();
        entry.protocolResult = errorCode;
        entry.status = kEntryFailed;
    }
    return tries;
}

}  // namespace

int32_t TryLimit(int32_t resendAttempts) {
    return std::min(resendAttempts, kMaxTryLimit);
}

void SendParts(COutboxEntry& entry, const std::vector<std::string>& parts, const PartSender& send,
               SpoolClock& clock) {
    const int32_t limit = TryLimit(entry.resendAttempts);
    int32_t tries = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        tries = TryPart(entry, static_cast<int32_t>(i + 1), parts[i], parts.size() == 1, limit,
                        send, clock);
    }
    entry.resendAttempts = tries;
    if (entry.status == kEntrySending) {
        entry.status = kEntryFailed;  // nothing was tried: not sent
    }
}

}  // namespace revovu
