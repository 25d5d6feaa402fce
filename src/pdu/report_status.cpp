/*
 * Turns the status value of a delivery report into an outcome that code can branch on and a phrase
 * that a person can read. Both functions are stateless and take a signed 32-bit value, so they
 * sort out what lies outside 0x00-0x7F before they look at the class. The phrase comes from an
 * exact table where it has an entry, and otherwise from the two class bits.
 */
#include "pdu/report_status.h"

#include <array>

namespace revovu::pdu {
namespace {

constexpr int32_t kClassMask = 0x60;

struct StatusText {
    int32_t status;
    const char* text;
};

constexpr std::array<StatusText, 25> kStatusTexts = {{
    {0x00, "delivered"},
    {0x01, "forwarded, delivery not confirmed"},
    {0x02, "replaced"},
    {0x20, "still trying: congestion"},
    {0x21, "still trying: recipient busy"},
    {0x22, "still trying: no response from the recipient"},
    {0x23, "still trying: service rejected"},
    {0x24, "still trying: quality of service not available"},
    {0x25, "still trying: error in the recipient"},
    {0x40, "failed: remote procedure error"},
    {0x41, "failed: incompatible destination"},
    {0x42, "failed: connection rejected by the recipient"},
    {0x43, "failed: not obtainable"},
    {0x44, "failed: quality of service not available"},
    {0x45, "failed: no interworking available"},
    {0x46, "failed: validity period expired"},
    {0x47, "failed: deleted by the sender"},
    {0x48, "failed: deleted by the service centre"},
    {0x49, "failed: message does not exist"},
    {0x60, "failed after a temporary error: congestion"},
    {0x61, "failed after a temporary error: recipient busy"},
    {0x62, "failed after a temporary error: no response from the recipient"},
    {0x63, "failed after a temporary error: service rejected"},
    {0x64, "failed after a temporary error: quality of service not available"},
    {0x65, "failed after a temporary error: error in the recipient"},
}};

// By bits 5 and 6, for the values without a text of their own.
constexpr std::array<const char*, 4> kClassTexts = {
    "completed",
    "still trying",
    "failed",
    "failed after a temporary error",
};

}  // namespace

ReportOutcome ReportOutcomeOf(int32_t status) {
    // The negative test has to come before the comparisons below: -1 is less than 0x20 and would
    // otherwise count as delivered.
    if (status < 0 || status > 0x7F) {
        return ReportOutcome::kFailed;
    }
    if (status < 0x20) {
        return ReportOutcome::kDelivered;
    }
    return status < 0x40 ? ReportOutcome::kPending : ReportOutcome::kFailed;
}

const char* ReportStatusText(int32_t status) {
    if (status < 0 || status > 0xFF) {
        return "no status";
    }
    if (status > 0x7F) {
        return "unknown status";
    }
    for (const StatusText& entry : kStatusTexts) {
        if (entry.status == status) {
            return entry.text;
        }
    }
    // Only 0x00-0x7F gets this far, so mask and shift give an index of 0 to 3. For example, 0x30
    // has no entry of its own: 0x30 & 0x60 is 0x20, shifted by 5 is 1, "still trying".
    return kClassTexts[(status & kClassMask) >> 5];
}

}  // namespace revovu::pdu
