// BSTRs meet the exported functions here: a BSTR argument becomes host text (the host's code
// page, as every exported function takes it), host text that a function gives back becomes a
// BSTR.
#pragma once

#include <optional>
#include <string>

#include "revovu/com.h"

namespace revovu::control {

// nullopt for a BSTR that holds no UTF-16 text (an odd length, a lone surrogate).
std::optional<std::string> HostTextOf(com::BSTR text);
// A new BSTR of the NUL-terminated host text.
com::BSTR BstrOfHostText(const char* hostText);

}  // namespace revovu::control
