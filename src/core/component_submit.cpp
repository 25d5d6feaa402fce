/*
 * Turns a message record into a queued outbox entry. The shared services lock covers only the
 * parsing and is released before the outbox queues the entry.
 */
#include <mutex>
#include <shared_mutex>

#include "core/component.h"
#include "core/submission.h"

namespace revovu {

int32_t CComponent::Submit(std::string_view record, const std::string& workstation,
                           int32_t* messageId) {
    SubmittedEntry submitted;
    {
        std::shared_lock lock(servicesLock());
        submitted = EntryFromRecord(record, workstation, *messageId, services(), OleDate::Now(),
                                    outbox().MaxParts());
    }
    if (submitted.status != 0) {
        return submitted.status;
    }
    const int32_t queued = outbox().Queue(&submitted.entry);
    // On any failure *messageId keeps the caller's value.
    if (queued < 0) {
        return -1;
    }
    *messageId = queued;
    return 0;
}

}  // namespace revovu
