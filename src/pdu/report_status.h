// What the TP-ST of an SMS-STATUS-REPORT says about the message (GSM 03.40 9.2.3.15): bits 5
// and 6 give the class of the outcome, the low bits the reason.
#pragma once

#include <cstdint>

namespace revovu::pdu {

enum class ReportOutcome {
    kDelivered,  // 0x00-0x1F: the transaction is complete (delivered, forwarded or replaced)
    kPending,    // 0x20-0x3F: a temporary error; the service centre is still trying
    kFailed,     // 0x40-0x7F: permanent or temporary error, no more attempts; also 0x80 and on
};

ReportOutcome ReportOutcomeOf(int32_t status);

// A few words of English for a status: "delivered", "still trying: congestion", "failed:
// validity period expired", ...; a reserved or service-centre specific value gets the text of
// its class, and one outside 0-255 (no status read) "no status".
const char* ReportStatusText(int32_t status);

}  // namespace revovu::pdu
