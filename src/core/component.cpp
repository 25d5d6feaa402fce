#include "core/component.h"

#include "core/control_events.h"
#include "core/info_text.h"
#include "platform/host_text.h"
#include "platform/timing.h"
#include "platform/ui_toolkit.h"
#include "spool/host_call.h"

#include <utility>

namespace revovu {
namespace {

CComponent* g_component = nullptr;

// What the component still uses while the library unloads must exist before it: statics are
// destroyed in the reverse order of their making.
void MakeWhatTheUnloadUses() {
    AllTimingConstants();
    HostCodePage();
    IsWindowAlive(0);
    ActiveControl();
    ui::CurrentToolkit();
}

}  // namespace

CComponent* TheComponent() {
    return g_component;
}

void AttachModule() {
    MakeWhatTheUnloadUses();
    if (!g_component) {
        g_component = new CComponent;
        g_component->services().LoadAll();
    }
}

void DetachModule() {
    if (!g_component) {
        return;
    }
    g_component->SyncExit();
    delete std::exchange(g_component, nullptr);
}

CComponent::~CComponent() {
    clockWatch_.reset();
    DestroyMessageWindow();
    // Nothing may call back into this level once it is gone.
    ports().RemoveAllPorts(kAnyState);
    inbox().FinishPushedMessages();
    reports().FinishPushedReports();
    callbackThreads_.JoinAll();
}

void CComponent::SyncInit() {
    std::lock_guard lock(lifecycle_);
    if (IsInitialised()) {
        return;
    }
    CreateMessageWindow();
    const WindowHandle window = messageWindow();
    clockWatch_ =
        std::make_unique<ClockWatch>([window] { PostMessage(window, kWmTimeChange, 0, 0); });
    Start();
}

void CComponent::SyncExit() {
    std::lock_guard lock(lifecycle_);
    if (!IsInitialised()) {
        return;
    }
    clockWatch_.reset();
    DestroyMessageWindow();
    Stop();
}

void CComponent::CreateMessageWindow() {
    messageWindow_ = CreateHiddenWindow("PVIMessage", [this](uint32_t m, intptr_t w, intptr_t l) {
        return HandleWindowMessage(m, w, l);
    });
}

void CComponent::DestroyMessageWindow() {
    if (WindowHandle window = messageWindow_.exchange(0)) {
        DestroyHiddenWindow(window);
    }
}

intptr_t CComponent::HandleWindowMessage(uint32_t message, intptr_t wparam, intptr_t) {
    const void* record = reinterpret_cast<const void*>(wparam);
    switch (message) {
        case kWmMessageSent:
        case kWmMessageReceived:
        case kWmMessageInfo:
        case kWmMessageQueued:
            return FireControlEvent(message, record);
        case kWmMessageDeleted:
            return record == nullptr ? -1 : 0;
        case kWmTimeChange:
            // Send times and polls follow the wall clock: look again now.
            outbox().RunNow();
            inbox().RunNow();
            return 0;
        default:
            return 0;
    }
}

// The handlers of 0x8000 to 0x8003: -1 for a null record or without a control, else 0 once
// the control's event has fired.
intptr_t CComponent::FireControlEvent(uint32_t message, const void* record) {
    auto control = ActiveControl();
    if (record == nullptr || !control) {
        return -1;
    }
    HostCallScope host(KindOf(message));  // the notification waits for the handler
    switch (message) {
        case kWmMessageSent: {
            auto& r = *static_cast<const SentRecord*>(record);
            control->MessageSent(r.messageId, r.messageType, r.workstation, r.status,
                                 r.protocolResult, r.parts, r.resendAttempts, r.duration,
                                 r.transmissionTime, r.info);
            break;
        }
        case kWmMessageReceived: {
            auto& r = *static_cast<const ReceivedRecord*>(record);
            control->MessageIncoming(r.messageType, r.originator, r.recipient, r.timeStamp, r.text,
                                     r.info);
            break;
        }
        case kWmMessageInfo: {
            auto& r = *static_cast<const InfoRecord*>(record);
            control->MessageInfo(r.status, r.text, r.workstation);
            break;
        }
        case kWmMessageQueued: {
            // The whole text, not shortened, follows the queued text here.
            auto& r = *static_cast<const QueuedRecord*>(record);
            control->MessageInfo(1, FormatEntry(kInfoQueued, r.destination) + r.text,
                                 r.workstation);
            break;
        }
    }
    return 0;
}

}  // namespace revovu
