/*
 * Entry points a host uses to drive the library from its own loop and to steer the running
 * component. The message and dialog functions work without a component; the others fetch it first
 * and fail when there is none. Polling and showing the tray icon also need a finished start.
 */
#include <chrono>
#include <functional>

#include "api/tray_icon.h"
#include "core/component.h"
#include "platform/message_queue.h"
#include "platform/ui_toolkit.h"
#include "revovu/revovu.h"

extern "C" {

int32_t PVXProcessMessages(int32_t timeoutMs) {
    // A negative timeout counts as 0.
    return revovu::ProcessMessages(std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs));
}

int32_t PVXGetEventFd(void) {
    return revovu::MessageEventFd();
}

int32_t PVXSetDialogBackend(const char* name) {
    // The null test comes first, so SelectToolkit is never given a null name.
    return name != nullptr && revovu::ui::SelectToolkit(name) ? REVOVU_OK : REVOVU_FAILED;
}

int32_t PVXInboxPollNow(int32_t* deleted) {
    auto* component = revovu::TheComponent();
    if (component == nullptr) {
        return REVOVU_FAILED;
    }
    if (!component->IsInitialised()) {
        return REVOVU_NOT_INITIALISED;
    }
    const int32_t count = component->inbox().Poll();
    if (deleted != nullptr) {
        *deleted = count;
    }
    return REVOVU_OK;
}

int32_t PVXReloadSettings(int32_t* portsInService) {
    auto* component = revovu::TheComponent();
    if (component == nullptr) {
        return REVOVU_FAILED;
    }
    const int32_t inService = component->Reload();
    // A negative result stands for a component that is not started; 0 is a valid count and is
    // reported as success.
    if (inService < 0) {
        return REVOVU_NOT_INITIALISED;
    }
    if (portsInService != nullptr) {
        *portsInService = inService;
    }
    return REVOVU_OK;
}

int32_t PVXRegisterProgressCallback(PVXProgressCallback progress) {
    auto* component = revovu::TheComponent();
    if (component == nullptr) {
        return REVOVU_FAILED;
    }
    component->SetProgressCallback(progress);
    return REVOVU_OK;
}

int32_t PVXTrayIcon(int32_t show, PVXTrayQuitCallback quit) {
    auto* component = revovu::TheComponent();
    if (component == nullptr) {
        return REVOVU_FAILED;
    }
    // Handled before the start check, so a host can still remove the icon after a stop.
    if (show == 0) {
        revovu::api::RemoveTrayIcon();
        return REVOVU_OK;
    }
    if (!component->IsInitialised()) {
        return REVOVU_NOT_INITIALISED;
    }
    // The icon must exist first, because SetTrayQuit does nothing without one. A null quit passes
    // an empty function, which replaces an action set earlier.
    revovu::api::MakeTrayIcon(*component);
    // A lambda, not the pointer itself: a function pointer's type information would leave the
    // library beside the C interface.
    revovu::api::SetTrayQuit(quit ? std::function<void()>([quit] { quit(); })
                                  : std::function<void()>());
    return REVOVU_OK;
}

}  // extern "C"
