#include "spool/part_sending.h"

#include <thread>

#include "platform/timing.h"

namespace revovu {
namespace {

const TimingConstant kResendPause{"Resend Pause", 400};

// One entry's send in progress.
struct Sending {
    COutboxEntry& entry;
    const PartSender& send;
    SpoolClock& clock;
    const StopRequested& stopRequested;
    int32_t limit = 0;
    bool onlyPart = false;
    int32_t triesMade = 0;  // of every part so far
    bool interrupted = false;
};

// The tries of one part; their number. The entry's first try always goes: the entry has left
// the queue for it.
int32_t TryPart(Sending& s, int32_t number, const std::string& part) {
    int32_t tries = 0;
    while (tries <= s.limit) {
        if (s.triesMade > 0 && s.stopRequested()) {
            s.interrupted = true;
            break;
        }
        ++tries;
        ++s.triesMade;
        int32_t errorCode = -1;
        if (s.send(number, part, errorCode)) {
            s.entry.lastActionTime = s.clock.Now();
            if (s.entry.status != kEntryFailed || s.onlyPart) {
                s.entry.status = kEntrySent;
            }
            break;
        }
        std::this_thread::sleep_for(kResendPause.Duration());
        s.entry.lastActionTime = s.clock.Now();
        s.entry.protocolResult = errorCode;
        s.entry.status = kEntryFailed;
    }
    return tries;
}

}  // namespace

int32_t TryLimit(int32_t resendAttempts) {
    return std::min(resendAttempts, kMaxTryLimit);
}

void SendParts(COutboxEntry& entry, const std::vector<std::string>& parts, const PartSender& send,
               SpoolClock& clock, const StopRequested& stopRequested) {
    Sending sending{
        entry, send, clock, stopRequested, TryLimit(entry.resendAttempts), parts.size() == 1};
    int32_t tries = 0;
    int32_t partsOut = 0;
    for (size_t i = 0; i < parts.size() && !sending.interrupted; ++i) {
        const int32_t triesOfPart = TryPart(sending, static_cast<int32_t>(i + 1), parts[i]);
        if (triesOfPart > 0 || !sending.interrupted) {
            tries = triesOfPart;
        }
        partsOut += triesOfPart > 0 ? 1 : 0;
    }
    entry.resendAttempts = tries;
    if (sending.interrupted) {
        // The rest is never sent: another start would send the parts that went out twice.
        entry.parts = partsOut;
        entry.status = kEntryFailed;
    } else if (entry.status == kEntrySending) {
        entry.status = kEntryFailed;  // nothing was tried: not sent
    }
}

}  // namespace revovu
