// The text of a phonebook entry as a character set of AT+CSCS carries it (GSM 07.07 5.5, 8.12,
// 8.14): GSM codes as they are ("GSM"), GSM codes as hexadecimal digits ("HEX"), or 16-bit
// characters as hexadecimal digits ("UCS2"). An unknown set is taken for GSM.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace revovu::phonebook {

inline constexpr std::string_view kUcs2CharacterSet = "UCS2";

// True for the sets in which every text travels as hexadecimal digits.
bool CarriesDigits(std::string_view characterSet);

// The text field of "AT+CPBW=" for the text in the set; nullopt when the set cannot carry it
// there: a byte of the field would end the command or close its quotes, or the field would not
// read back as the same text (a character the set has no place for). GSM codes go out as they
// are only in the set "GSM" itself (or an unknown one); another set would read them otherwise.
std::optional<std::string> WriteField(std::string_view text, std::string_view characterSet);

// The text of a "+CPBR:" field in the set; nullopt when a set of digits gets a field that is
// not whole octets (UCS2: whole characters) of hexadecimal digits.
std::optional<std::string> ReadField(std::string_view field, std::string_view characterSet);

}  // namespace revovu::phonebook
