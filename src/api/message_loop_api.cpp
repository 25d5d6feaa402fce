/*
 * Lets the host's own loop process the library's messages; a negative timeout counts as 0.
 */
#include <chrono>

#include "platform/message_queue.h"
#include "revovu/revovu.h"

extern "C" {

int32_t PVXProcessMessages(int32_t timeoutMs) {
    return revovu::ProcessMessages(std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs));
}

int32_t PVXGetEventFd(void) { return revovu::MessageEventFd(); }

}  // extern "C"
