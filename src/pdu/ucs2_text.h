// UCS2 user data (GSM 03.38) into the component's Windows-1252 text.
#pragma once

#include <string>
#include <string_view>

namespace revovu::pdu {

// Big-endian 16-bit characters to Windows-1252; a character without a place there (a surrogate
// pair counts as one character) becomes '?'. A final odd octet is not a character and is dropped.
std::string Ucs2ToWindows1252(std::string_view octets);

}  // namespace revovu::pdu
