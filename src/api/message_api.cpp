/*
 * Sends messages and deletes waiting ones. A send checks the component and pointers, converts the
 * host texts, packs them into one "|"-separated record and submits it. A delete goes straight to
 * the outbox. The PVI forms call the PV ones with an empty workstation.
 */
#include <string>

#include "api/copy_rule.h"
#include "core/component.h"
#include "core/submission.h"
#include "revovu/revovu.h"

using revovu::TheComponent;

namespace {

// A "|" in one of these would move the record's fields and cut the text short.
bool FitsInRecord(const std::string& field) {
    return field.find('|') == std::string::npos;
}

}  // namespace

extern "C" {

int32_t PVMessageSend(int32_t* messageId, const char* service, const char* workstation,
                      const char* destination, const char* originator, PVDATE sendTime,
                      int32_t options, const char* text) {
    auto* component = TheComponent();
    if (component == nullptr) {
        return REVOVU_FAILED;
    }
    if (!component->IsInitialised()) {
        return REVOVU_NOT_INITIALISED;
    }
    // Tested before messageId, so a call with both null gives REVOVU_MISSING_POINTER, not
    // REVOVU_FAILED.
    if (destination == nullptr) {
        return REVOVU_MISSING_POINTER;
    }
    if (messageId == nullptr) {
        return REVOVU_FAILED;
    }
    revovu::api::In in;
    // All five texts go through the same In, so one bad text refuses the whole message before
    // anything is submitted.
    const std::string serviceText = in(service), destinationText = in(destination),
                      originatorText = in(originator), messageText = in(text),
                      workstationText = in(workstation);
    // The message text may contain "|" and is not tested here. The workstation is not tested
    // either: it goes to Submit beside the record, not inside it.
    if (!in.valid() || !FitsInRecord(serviceText) || !FitsInRecord(destinationText) ||
        !FitsInRecord(originatorText)) {
        return REVOVU_MALFORMED;
    }
    const std::string record =
        revovu::BuildMessageRecord(serviceText, destinationText, originatorText,
                                   revovu::OleDate::FromValue(sendTime), options, messageText);
    return component->Submit(record, workstationText, messageId);
}

int32_t PVIMessageSend(int32_t* messageId, const char* service, const char* destination,
                       const char* originator, PVDATE sendTime, int32_t options, const char* text) {
    return PVMessageSend(messageId, service, "", destination, originator, sendTime, options, text);
}

int32_t PVMessageDelete(int32_t messageId, int32_t* count, const char* workstation) {
    auto* component = TheComponent();
    if (component == nullptr) {
        return REVOVU_FAILED;
    }
    if (!component->IsInitialised()) {
        return REVOVU_NOT_INITIALISED;
    }
    revovu::api::In in;
    const std::string workstationText = in(workstation);
    if (!in.valid()) {
        return REVOVU_MALFORMED;
    }
    // The status does not depend on how many messages were deleted; only the count tells the
    // caller, and it is written on this path alone.
    const int32_t deleted = component->outbox().DeleteWaiting(messageId, workstationText);
    if (count != nullptr) {
        *count = deleted;
    }
    return REVOVU_OK;
}

int32_t PVIMessageDelete(int32_t messageId, int32_t* count) {
    return PVMessageDelete(messageId, count, "");
}

}  // extern "C"
