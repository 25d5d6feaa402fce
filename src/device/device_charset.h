// The character sets of AT+CSCS (GSM 07.07 5.5) in which a device exchanges text fields:
// text-mode messages and phonebook texts. One conversion serves every caller, from the UTF-8
// text of the component to what the device reads in its set and back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace revovu::charset {

enum class CharacterSet {
    kGsm,     // "GSM": one GSM 03.38 code a byte, the extension table behind the escape 0x1B
    kUcs2,    // "UCS2": four hexadecimal digits per UTF-16 unit, the high octet first
    kIra,     // "IRA": ASCII
    kLatin1,  // "8859-1": ISO 8859-1, one byte a character
    kPc437,   // "PCCP437": the IBM PC code page 437
    kHex,     // "HEX": two hexadecimal digits per GSM code, as in "GSM"
};

inline constexpr std::string_view kGsmName = "GSM";
inline constexpr std::string_view kUcs2Name = "UCS2";
inline constexpr std::string_view kHexName = "HEX";

// The set a name of AT+CSCS stands for, in any letter case; nullopt for a set not known here.
// An empty name (a device whose set was never learnt) is taken for GSM, the set of the SMS
// default alphabet.
std::optional<CharacterSet> CharacterSetNamed(std::string_view name);

// True for the sets in which every text travels as hexadecimal digits; false for a name of a
// set not known here.
bool CarriesDigits(CharacterSet set);
bool CarriesDigits(std::string_view setName);

// The text as the device writes it in the set; nullopt when the text is not valid UTF-8 or
// holds a character that has no place in the set.
std::optional<std::string> ToDevice(std::string_view utf8, CharacterSet set);
// The UTF-8 text of what the device wrote in the set; nullopt when that breaks the set: a
// byte the set does not have, digits that are not hexadecimal or not whole characters. GSM
// codes read as the PDU decoder reads them (a code from 0x80 on, or an escape without its
// code, as a space), and a UTF-16 surrogate without its partner as U+FFFD.
std::optional<std::string> FromDevice(std::string_view bytes, CharacterSet set);

// The same by the set's name; nullopt for a set not known here as well.
std::optional<std::string> ToDevice(std::string_view utf8, std::string_view setName);
std::optional<std::string> FromDevice(std::string_view bytes, std::string_view setName);

}  // namespace revovu::charset
