// Submission: a host's request becomes the "|"-separated message record, and the record an
// outbox entry checked against its service.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ole_date.h"
#include "services/service_list.h"
#include "spool/outbox_entry.h"

namespace revovu {

// service|destination|originator|DDMMYYYYHHMMSS|options|text
std::string BuildMessageRecord(std::string_view service, std::string_view destination,
                               std::string_view originator, OleDate sendTime, int32_t options,
                               std::string_view text);

// "C;A;N" gives "+CAN", ";A;N" gives "AN", a number without ';' stays; "C;AN" gives "".
std::string CompleteDestination(std::string_view destination);

// DDMMYYYYHHMMSS read in pieces of 2, 2, 4, 2, 2, 2; empty text gives the date 0 (valid).
OleDate ReadSendTime(std::string_view text);

struct SubmittedEntry {
    int32_t status = 0;  // 0, or the status code that refuses the record
    COutboxEntry entry;
};

// Unpacks and checks the record and fills an entry that is ready to be queued. A text that
// would need more than maxParts parts with its service's splitting is refused as too long.
SubmittedEntry EntryFromRecord(std::string_view record, const std::string& workstation,
                               int32_t messageId, const CServiceList& services, OleDate now,
                               uint32_t maxParts);

}  // namespace revovu
