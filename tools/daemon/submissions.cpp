// Messages queued through the daemon: stored first, then queued in the library, then
// answered. The calls that arrive together are stored in one transaction, so the store's
// commit is paid once per batch, never skipped for a message. With a shared store the row is
// the whole of it: whichever daemon serves the service claims it.
#include <string>
#include <utility>

#include "daemon_context.h"
#include "revovu/revovu.h"

namespace revovu::daemon {
namespace {

int32_t QueueInLibrary(const Outgoing& m) {
    int32_t id = m.id;
    return PVMessageSend(&id, m.service.c_str(), m.workstation.c_str(), m.destination.c_str(),
                         m.originator.c_str(), m.sendTime, m.options, m.text.c_str());
}

// The library refused it: that is its final outcome.
void RecordRefusal(DaemonContext& context, const Outgoing& m, int32_t status) {
    Outcome outcome;
    outcome.state = "refused";
    outcome.status = status;
    context.store->RecordOutcome(m.id, outcome);
    context.log.Line("message " + std::to_string(m.id) + " to " + m.destination +
                     " refused (status " + std::to_string(status) + ")");
}

}  // namespace

int32_t QueueInComponent(DaemonContext& context, const Outgoing& m) {
    const int32_t status = QueueInLibrary(m);
    if (status != REVOVU_OK) {
        RecordRefusal(context, m, status);
    }
    return status;
}

void SubmitPending(DaemonContext& context) {
    if (context.pending.empty()) {
        return;
    }
    std::vector<PendingSend> batch = std::exchange(context.pending, {});
    std::vector<Outgoing> messages;
    messages.reserve(batch.size());
    for (const PendingSend& p : batch) {
        messages.push_back(p.message);
    }
    const bool stored = context.store->AddOutgoing(messages);
    if (!stored) {
        context.log.Line("the store failed: " + std::to_string(messages.size()) +
                         " messages were not taken");
    }
    for (size_t i = 0; i < batch.size(); ++i) {
        const Outgoing& m = messages[i];
        const int32_t status = !stored          ? REVOVU_FAILED
                               : context.shared ? REVOVU_OK
                                                : QueueInComponent(context, m);
        sd_bus_reply_method_return(batch[i].call, "ii", status, stored ? m.id : 0);
        sd_bus_message_unref(batch[i].call);
    }
}

void RequeueUnfinished(DaemonContext& context) {
    if (context.local == nullptr) {
        return;  // the shared outbox's rows are claimed instead
    }
    const std::vector<Outgoing> unfinished = context.local->Unfinished();
    int queued = 0;
    for (const Outgoing& m : unfinished) {
        queued += QueueInComponent(context, m) == REVOVU_OK ? 1 : 0;
    }
    if (!unfinished.empty()) {
        context.log.Line(std::to_string(queued) + " of " + std::to_string(unfinished.size()) +
                         " stored messages without an outcome queued again");
    }
}

}  // namespace revovu::daemon
