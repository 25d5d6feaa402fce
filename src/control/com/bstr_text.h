// Internal text (UTF-8) to and from BSTRs (UTF-16), the one conversion between the two.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "revovu/com.h"

namespace revovu::com {

// nullopt for text that is no UTF-16: an odd byte length or a surrogate without its pair. A
// null BSTR is the empty text.
std::optional<std::string> BstrToUtf8(BSTR text);
// A new BSTR (nullptr when the memory is not there); a malformed UTF-8 sequence becomes
// U+FFFD.
BSTR Utf8ToBstr(std::string_view text);

}  // namespace revovu::com
