// One message in the outbox: what submission filled in, and what the spooler found out.
#pragma once

#include <cstdint>
#include <string>

#include "pdu/gsm_text.h"
#include "platform/ole_date.h"

namespace revovu {

// Status of an entry.
inline constexpr int32_t kEntryQueued = 0;
inline constexpr int32_t kEntrySent = 1;
inline constexpr int32_t kEntryFailed = 2;
inline constexpr int32_t kEntrySending = 4;

// Option bits.
inline constexpr int32_t kOptionNotification = 2;
inline constexpr int32_t kOptionFlash = 4;
inline constexpr int32_t kOptionHex = 8;
inline constexpr int32_t kOptionStatusReport = 16;  // every part asks for a delivery report

class COutboxEntry {
  public:
    COutboxEntry() : lastActionTime(OleDate::Now()), sendTime(lastActionTime) {}
    virtual ~COutboxEntry() = default;
    COutboxEntry(const COutboxEntry&) = default;
    COutboxEntry& operator=(const COutboxEntry&) = default;

    std::string destination;  // completed by submission
    std::string ownNumber;    // of the entry's port, looked up when queued
    std::string portName;
    std::string serviceName;
    OleDate lastActionTime;  // creation, then every try; reported as the transmission time
    OleDate sendTime;        // not sent before this time
    std::string text;
    std::string smsc;
    std::string workstation;
    int32_t splitting = 0;
    int32_t optimizeSplitting = 0;
    int32_t enumerateSplitting = 0;
    int32_t nbsSplitting = 0;
    int32_t status = kEntryQueued;
    // The device's error number of the last failed try, -1 when it gave none, kSendRefused
    // when the part never reached it.
    int32_t protocolResult = 0;
    int32_t messageId = -1;
    int32_t options = 0;
    int32_t parts = 0;
    int32_t resendAttempts = 0;  // after sending: the tries made for the last part
    int32_t duration = 0;        // carried and reported, never measured
    std::string addBefore;
    int32_t useNotificationString = 0;
    pdu::Alphabet alphabet = pdu::Alphabet::kDefault;  // the service's "Alphabet"
    int32_t concatenate = 0;                           // the service's "Concatenate"
};

}  // namespace revovu
