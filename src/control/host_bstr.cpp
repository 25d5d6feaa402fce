#include "control/host_bstr.h"

#include "control/com/bstr_text.h"
#include "platform/host_text.h"

namespace revovu::control {

std::optional<std::string> HostTextOf(com::BSTR text) {
    auto internal = com::BstrToUtf8(text);
    if (!internal) {
        return std::nullopt;
    }
    return InternalToHost(*internal);
}

com::BSTR BstrOfHostText(const char* hostText) {
    return com::Utf8ToBstr(HostToInternal(hostText));
}

}  // namespace revovu::control
