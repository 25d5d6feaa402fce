/*
 * Starts and stops the component for the host. The timeout arguments are not used, and the outcome
 * of the start or stop itself is not reported.
 */
#include "api/tray_icon.h"
#include "core/component.h"
#include "revovu/revovu.h"

using revovu::TheComponent;

extern "C" {

int32_t PVSyncInit(int32_t) {
    auto* component = TheComponent();
    if (!component) {
        return REVOVU_FAILED;
    }
    component->SyncInit();
    // Comes after SyncInit. PVSyncExit has no counterpart: the icon outlives a stop.
    revovu::api::MakeConfiguredTrayIcon(*component);
    return REVOVU_OK;
}

int32_t PVSyncExit(int32_t) {
    auto* component = TheComponent();
    if (!component) {
        return REVOVU_FAILED;
    }
    component->SyncExit();
    return REVOVU_OK;
}

int32_t PVISyncInit(int32_t timeout) {
    return PVSyncInit(timeout);
}
int32_t PVISyncExit(int32_t timeout) {
    return PVSyncExit(timeout);
}

}  // extern "C"
