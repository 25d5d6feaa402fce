// The library's callbacks, on its threads. A received message is committed to the store
// before the callback answers 0, which lets the library delete it from the device; an outcome
// is recorded before the main loop is told. Nothing here touches the bus.
#include <atomic>
#include <string>

#include "daemon_context.h"
#include "revovu/revovu.h"

namespace revovu::daemon {
namespace {

constexpr int32_t kStatusSent = 1;
constexpr int32_t kComponentStatus = 2;  // info texts about the devices, with no message text

std::atomic<DaemonContext*> g_context{nullptr};

std::string Text(const char* text) {
    return text != nullptr ? text : "";
}

std::string Parts(int32_t parts) {
    return parts == 1 ? "1 part" : std::to_string(parts) + " parts";
}

int32_t OnSent(int32_t id, int32_t, const char* workstation, int32_t status, int32_t protocolResult,
               int32_t parts, int32_t tries, int32_t duration, PVDATE time, const char* info) {
    DaemonContext* context = g_context.load();
    if (context == nullptr) {
        return 0;
    }
    const bool sent = status == kStatusSent;
    const Outcome outcome{
        sent ? "sent" : "failed", status, protocolResult, parts, tries, duration, time, Text(info)};
    if (!context->store->RecordOutcome(id, outcome)) {
        context->log.Line("message " + std::to_string(id) + ": its outcome could not be stored" +
                          (context->shared ? " yet: kept until the store is back" : ""));
    }
    context->log.Line(
        "message " + std::to_string(id) + (sent ? " sent (" : " failed (") + Parts(parts) +
        (!sent && protocolResult > 0 ? ", device error " + std::to_string(protocolResult) : "") +
        ")");
    context->events.Post(SentEvent{id, Text(workstation), status, protocolResult, parts, tries,
                                   duration, time, Text(info)});
    return 0;
}

int32_t OnReceived(int32_t, const char* originator, const char* recipient, PVDATE stamp,
                   const char* text, const char* info) {
    DaemonContext* context = g_context.load();
    if (context == nullptr) {
        return 1;
    }
    Incoming message{0,
                     Text(originator),
                     Text(recipient),
                     stamp,
                     Text(text),
                     Text(info),
                     context->served.PortOf(Text(recipient))};
    const std::optional<int64_t> id = context->store->AddIncoming(message);
    const std::string from = message.originator.empty() ? "(unknown)" : message.originator;
    if (!id) {
        context->log.Line("message from " + from + " could not be stored: left on the device");
        return 1;
    }
    message.id = *id;
    context->log.Line("received message " + std::to_string(*id) + " from " + from +
                      context->log.TextPart(message.text));
    context->events.Post(IncomingEvent{message});
    return 0;  // committed: the device may delete it
}

int32_t OnInfo(int32_t status, const char* info, const char* workstation) {
    DaemonContext* context = g_context.load();
    if (context == nullptr) {
        return 0;
    }
    // The other info texts quote the message text; their outcome has a line of its own.
    if (status == kComponentStatus) {
        context->log.Line(Text(info));
    }
    context->events.Post(InfoEvent{status, Text(info), Text(workstation)});
    return 0;
}

int32_t OnDeleted(int32_t, const char*, int32_t id) {
    DaemonContext* context = g_context.load();
    if (context == nullptr) {
        return 0;
    }
    Outcome outcome;
    outcome.state = "deleted";
    context->store->RecordOutcome(id, outcome);
    context->log.Line("message " + std::to_string(id) + " taken out of the outbox unsent");
    return 0;
}

}  // namespace

void RegisterLibraryCallbacks(DaemonContext& context) {
    g_context = &context;
    int32_t registered = 0;
    PVRegisterCallbacks(OnInfo, OnSent, OnReceived, &registered);
    PVRegisterCallbackMsgDeleted(OnDeleted, &registered);
}

void UnregisterLibraryCallbacks() {
    int32_t registered = 0;
    PVRegisterCallbacks(nullptr, nullptr, nullptr, &registered);
    PVRegisterCallbackMsgDeleted(nullptr, &registered);
    g_context = nullptr;
}

}  // namespace revovu::daemon
