#include <chrono>

#include "platform/message_queue.h"
#include "platform/ui_toolkit.h"
#include "revovu/revovu.h"

extern "C" {

int32_t PVXProcessMessages(int32_t timeoutMs) {
    return revovu::ProcessMessages(std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs));
}

int32_t PVXGetEventFd(void) {
    return revovu::MessageEventFd();
}

int32_t PVXSetDialogBackend(const char* name) {
    return name != nullptr && revovu::ui::SelectToolkit(name) ? REVOVU_OK : REVOVU_FAILED;
}

}  // extern "C"
