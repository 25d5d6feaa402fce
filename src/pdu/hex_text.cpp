/*
 * Checks digits through the shared lookup table, stopping at the first misfit.
 */
#include "pdu/hex_text.h"

#include <algorithm>

namespace revovu::pdu {

bool IsHexText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return HexDigitValue(c) >= 0; });
}

}  // namespace revovu::pdu
