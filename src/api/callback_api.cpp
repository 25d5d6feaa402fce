/*
 * Hands the host's callback pointers to the component object and turns the outcome into a status
 * code. The registrations that report a result share one template, which makes the checks and
 * stores that result, so each entry point supplies just its own call on the component.
 */
#include "core/component.h"
#include "revovu/revovu.h"

using revovu::TheComponent;

namespace {

template <typename Register>
int32_t RegisterWith(int32_t* registered, Register registerCallbacks) {
    auto* component = TheComponent();
    // Both checks come before the registration runs, so a call that fails changes neither the
    // callbacks nor *registered.
    if (component == nullptr || registered == nullptr) {
        return REVOVU_FAILED;
    }
    *registered = registerCallbacks(*component);
    return REVOVU_OK;
}

}  // namespace

extern "C" {

int32_t PVRegisterCallbacks(PVInfoCallback info, PVSentCallback sent, PVReceivedCallback received,
                            int32_t* registered) {
    // Capturing by reference holds because RegisterWith runs the lambda before it returns and does
    // not keep it.
    return RegisterWith(registered, [&](revovu::CComponent& c) {
        return c.RegisterCallbacks(info, sent, received);
    });
}

int32_t PVIRegisterCallbacks(PVInfoCallback info, PVSentCallback sent, PVReceivedCallback received,
                             int32_t* registered) {
    return PVRegisterCallbacks(info, sent, received, registered);
}

int32_t PVRegisterCallbackMsgSending(PVQueuedCallback queued, int32_t* registered) {
    return RegisterWith(registered,
                        [&](revovu::CComponent& c) { return c.RegisterQueuedCallback(queued); });
}

int32_t PVRegisterCallbackMsgDeleted(PVDeletedCallback deleted, int32_t* registered) {
    return RegisterWith(registered,
                        [&](revovu::CComponent& c) { return c.RegisterDeletedCallback(deleted); });
}

// There is no result pointer to fill, so RegisterWith, which refuses a null one, does not fit
// here.
int32_t PVXRegisterReportCallback(PVXReportCallback report) {
    auto* component = TheComponent();
    if (component == nullptr) {
        return REVOVU_FAILED;
    }
    component->SetReportCallback(report);
    return REVOVU_OK;
}

}  // extern "C"
