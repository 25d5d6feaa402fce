// Texts the library copies out by its buffer rule, read whole.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "revovu/revovu.h"

namespace revovu::daemon {

// Calls copy(buffer, &size) with a buffer grown to the size it asks for; the status and the
// text (empty unless the status is 0).
template <typename Copy>
std::pair<int32_t, std::string> CopiedText(Copy copy) {
    std::string buffer(256, '\0');
    for (;;) {
        int32_t size = static_cast<int32_t>(buffer.size());
        const int32_t status = copy(buffer.data(), &size);
        if (status == REVOVU_BUFFER_TOO_SMALL && size > static_cast<int32_t>(buffer.size())) {
            buffer.resize(static_cast<size_t>(size));
            continue;
        }
        return {status, status == REVOVU_OK ? std::string(buffer.c_str()) : std::string()};
    }
}

}  // namespace revovu::daemon
