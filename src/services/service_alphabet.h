// The "Alphabet" value of a service: how its messages' text may travel, as a number in the
// registry and as a word on the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdu/gsm_text.h"

namespace revovu {

// The alphabet a stored number names; nothing for a number no alphabet has.
std::optional<pdu::Alphabet> AlphabetOfNumber(uint32_t number);

// "default", "extended" or "auto".
std::string_view AlphabetName(pdu::Alphabet alphabet);
// The alphabet of such a word; nothing for any other.
std::optional<pdu::Alphabet> AlphabetOfName(std::string_view name);
// The words, in the order of their numbers.
std::vector<std::string> AlphabetNames();

}  // namespace revovu
