// UTF-8 text and the codings of SMS user data (GSM 03.38): the default alphabet as the
// component always sent it, the full default alphabet with its extension table, and UCS2
// (UTF-16, big-endian). Every rule that measures or cuts message text counts in the units one
// of these codings gives: septets for 7-bit, 16-bit units for UCS2.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace revovu::pdu {

// How a service lets text travel (its "Alphabet" value).
enum class Alphabet : int32_t {
    kDefault = 0,   // the fixed default-alphabet table; a character without a place: a space
    kExtended = 1,  // the whole default alphabet and its extension table (escape 0x1B)
    kAuto = 2,      // as kExtended, but UCS2 when a character has no place in either table
};

// How one message's text is coded.
enum class TextCoding : uint8_t {
    kDefault7Bit,   // one septet a character, by the fixed table
    kExtended7Bit,  // one septet a character, two (escape and code) for an extension character
    kUcs2,          // one 16-bit unit a character, two (a surrogate pair) beyond U+FFFF
};

// The coding an alphabet gives a text.
TextCoding CodingFor(std::string_view utf8, Alphabet alphabet);

// How many units one character takes.
std::size_t UnitsOf(char32_t codePoint, TextCoding coding);

// What a text becomes under a coding.
struct TextSize {
    std::size_t units = 0;       // septets or 16-bit units
    std::size_t characters = 0;  // code points (a malformed UTF-8 sequence counts as one)
    std::size_t extension = 0;   // characters sent through the extension table
    std::size_t blanks = 0;      // characters that become spaces, having no place in the coding
};
TextSize MeasureText(std::string_view utf8, TextCoding coding);

// Most units one message carries without a user data header.
inline constexpr std::size_t kSeptetsPerMessage = 160;
inline constexpr std::size_t kUcs2UnitsPerMessage = 70;
std::size_t UnitsPerMessage(TextCoding coding);

// Appends the GSM codes of a text, one per byte (a 7-bit coding; UCS2 gives nothing).
void AppendGsmCodes(std::string& codes, std::string_view utf8, TextCoding coding);
// Appends those codes packed into septets as hexadecimal text, without a copy of them on the
// heap, and returns how many septets they are; more than one message holds append nothing.
std::size_t AppendPackedMessageText(std::string& hex, std::string_view utf8, TextCoding coding);

// The national language tables of GSM 03.38 (3GPP TS 23.038 6.2.1.2.4, annex A) that a 7-bit
// message's user data header names by their identifiers. 0 is the default alphabet and its
// extension table.
inline constexpr uint8_t kTurkish = 1;
inline constexpr uint8_t kSpanish = 2;  // a single shift table only
inline constexpr uint8_t kPortuguese = 3;
struct LanguageShift {
    uint8_t locking = 0;  // replaces the default alphabet for the whole message
    uint8_t single = 0;   // replaces the extension table that an escape reaches
    bool operator==(const LanguageShift&) const = default;
};
// The identifier of a table the shift names that is not known here, the locking one first; 0
// when every table it names is known. An unknown table reads as the default one.
uint8_t UnknownLanguage(LanguageShift shift);

// Appends the UTF-8 text of GSM codes (one per byte; 0x80 and above, from broken input, read as
// spaces) through the tables the shift names. An escape reads the next code through the
// extension (or single shift) table; a code that table lacks reads as the character the code
// has without the escape, and an escape at the end as a space.
void AppendTextOfGsmCodes(std::string& utf8, std::string_view codes, LanguageShift shift = {});
// Replaces GSM codes by their text, as AppendTextOfGsmCodes reads them; codes that all read as
// ASCII characters are replaced where they are, without a copy.
void ReadGsmCodesInPlace(std::string& codes, LanguageShift shift = {});

// Appends the big-endian UTF-16 octets of a text; a malformed sequence gives U+FFFD.
void AppendUcs2(std::string& octets, std::string_view utf8);
// Appends the UTF-8 text of big-endian UTF-16 octets. A surrogate without its partner gives
// U+FFFD; a final odd octet is not a character and is dropped.
void AppendTextOfUcs2(std::string& utf8, std::string_view octets);

}  // namespace revovu::pdu
