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

// The text comes from the exported functions, so it is valid host text; should it not be, the
// BSTR is empty rather than a changed text.
com::BSTR BstrOfHostText(const char* hostText) {
    return com::Utf8ToBstr(HostToInternal(hostText).value_or(std::string()));
}

}  // namespace revovu::control
