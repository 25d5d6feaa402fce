/*
 * Chooses the wording by the sign of the error value, then by the library's refusal code; other
 * negative values get the general answer.
 */
#include "send_failure.h"

#include "revovu/revovu.h"

namespace revovu::cli {

std::string SendFailureReason(int32_t errorCode) {
    if (errorCode >= 0) {
        return "refused by the device: +CMS ERROR: " + std::to_string(errorCode);
    }
    if (errorCode == REVOVU_PROTOCOL_REFUSED) {
        return "refused before it reached the device: its number, service centre or text "
               "cannot go in the device's message format";
    }
    return "the device did not take it";
}

}  // namespace revovu::cli
