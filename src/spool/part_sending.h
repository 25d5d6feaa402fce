// The tries of an outbox entry's parts and the status they leave: a message of one part is
// sent if any try succeeded, one of several parts fails as soon as any try of any part failed.
// A stop ends the tries after the one on the line.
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
// errorCode holds the device's "+CMS ERROR:" number, -1 when it gave none, or kSendRefused
// when the part never reached it.
using PartSender = std::function<bool(int32_t number, const std::string& part, int32_t& errorCode)>;
// Asked before every try but the entry's first: true when the spooler is being stopped.
using StopRequested = std::function<bool()>;

// The resend attempts, at most kMaxTryLimit: a part is tried at most this plus one times.
int32_t TryLimit(int32_t resendAttempts);

// Sends every part in order, pausing after each failed try. Sets the status, the protocol
// result, the last action time and, in resend attempts, the tries of the last part. An entry
// of which nothing was tried (no parts, a negative limit) ends as failed. A stop leaves the
// remaining tries undone: the entry ends as failed, its parts then count the parts that went
// out and its resend attempts the tries of the last of them.
void SendParts(COutboxEntry& entry, const std::vector<std::string>& parts, const PartSender& send,
               SpoolClock& clock, const StopRequested& stopRequested);

}  // namespace revovu
