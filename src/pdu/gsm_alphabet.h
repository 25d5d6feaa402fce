// The two fixed tables between Windows-1252 text and the GSM 03.38 default alphabet. Message
// text goes one character in, one character out: the extension table (escape 0x1B) is not
// used, and a character without a place in the other set becomes a space. Sender names
// (alphanumeric addresses) are read through the extension table as well.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace revovu::pdu {

// Indexed by a Windows-1252 byte; every entry is a GSM code below 0x80.
extern const std::array<uint8_t, 256> kAnsiToGsmTable;
// Indexed by a GSM code 0x00-0x7F.
extern const std::array<uint8_t, 128> kGsmToAnsiTable;

inline uint8_t AnsiToGsm(uint8_t ansi) {
    return kAnsiToGsmTable[ansi];
}

// Codes of 0x80 and above come only from malformed input (surplus octets of a broken message,
// a device's text-mode reply); like everything else without a place they become a space.
inline uint8_t GsmToAnsi(uint8_t gsm) {
    return gsm < 0x80 ? kGsmToAnsiTable[gsm] : 0x20;
}

// One table lookup per character, towards GSM or back; the length never changes.
void ConvertInPlace(std::string& text, bool toGsm);

// GSM codes, one a byte, as Windows-1252 text with each escape and the code after it read
// through the extension table. A code the table does not hold shows as its default-alphabet
// character, and an escape with nothing after it as a space.
std::string SeptetsToAnsiWithExtension(std::string_view codes);

}  // namespace revovu::pdu
