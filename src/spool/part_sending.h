// The tries of an outbox entry's parts and the status they leave: a message of one part is
// sent if any try succeeded, one of several parts fails as soon as any try of any part failed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "spool/outbox_entry.h"
#include "spool/spool_clock.h"

namespace revovu {

inline constexpr int32_t kMaxTryLimit = 10;

// One try of the part with that number (from 1): true when the device took it; else
// errorCode holds the device's "+CMS ERROR:" number, or -1 when it gave none.
using PartSender = std::function<bool(int32_t number, const std::string& part, int32_t& errorCode)>;

// The resend attempts, at most kMaxTryLimit: a part is tried at most this plus one times.
int32_t TryLimit(int32_t resendAttempts);

// Sends every part in order, pausing after each failed try. Sets the status, the protocol
// result, the last action time and, in resend attempts, the tries of the last part. An entry
// of which nothing was tried (no parts, a negative limit) ends as failed.
void SendParts(COutboxEntry& entry, const std::vector<std::string>& parts, const PartSender& send,
               SpoolClock& clock);

}  // namespace revovu
