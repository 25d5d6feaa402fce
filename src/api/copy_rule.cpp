/*
 * Output and input sides of the text conversion: CopyOut measures in host bytes after converting,
 * and In carries one validity flag through a call.
 */
#include "api/copy_rule.h"

#include <cstring>
#include <optional>
#include <string>

#include "platform/host_text.h"
#include "revovu/revovu.h"

namespace revovu::api {

int32_t CopyOut(std::string_view internalText, char* buffer, int32_t* size) {
    if (size == nullptr) {
        return REVOVU_FAILED;
    }
    const std::string host = InternalToHost(internalText);
    // Read before *size is overwritten below. Five host bytes need 6: a capacity of 6 copies, 5
    // only reports the 6.
    const int32_t capacity = *size;
    const int32_t needed = static_cast<int32_t>(host.size() + 1);
    *size = needed;
    if (needed > capacity) {
        return REVOVU_BUFFER_TOO_SMALL;
    }
    if (buffer == nullptr) {
        return REVOVU_FAILED;
    }
    std::memcpy(buffer, host.c_str(), host.size() + 1);
    return REVOVU_OK;
}

std::string In::operator()(const char* hostText) {
    if (hostText == nullptr) {
        return {};
    }
    std::optional<std::string> internal = HostToInternal(hostText);
    // The flag never returns to true, so one check after the last conversion covers them all.
    valid_ = valid_ && internal.has_value();
    return internal.value_or(std::string());
}

}  // namespace revovu::api
