/*
 * Converts text between the program's UTF-8 and the bytes a device sends or expects in its current
 * character set. A set name is first resolved to a CharacterSet, and a switch then picks the
 * conversion: a lookup per character for the one-byte sets, the PDU code's GSM and UCS2 routines
 * for the others, with hex digits around them where the set travels as digits. Failure is all or
 * nothing: a character or byte the set cannot hold makes the whole result nullopt, never a
 * shortened text. Nothing here keeps state between calls, and the tables are built at compile
 * time.
 */
#include "device/device_charset.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "pdu/gsm_text.h"
#include "pdu/hex_text.h"
#include "pdu/pdu_codec.h"
#include "platform/utf8.h"

namespace revovu::charset {
namespace {

// Code page 437 from 0x80 on; below, it is ASCII.
// clang-format off
constexpr std::array<char16_t, 128> kPc437High = {
    u'Ç', u'ü', u'é', u'â', u'ä', u'à', u'å', u'ç', u'ê', u'ë', u'è', u'ï', u'î', u'ì', u'Ä', u'Å',
    u'É', u'æ', u'Æ', u'ô', u'ö', u'ò', u'û', u'ù', u'ÿ', u'Ö', u'Ü', u'¢', u'£', u'¥', u'₧', u'ƒ',
    u'á', u'í', u'ó', u'ú', u'ñ', u'Ñ', u'ª', u'º', u'¿', u'⌐', u'¬', u'½', u'¼', u'¡', u'«', u'»',
    u'░', u'▒', u'▓', u'│', u'┤', u'╡', u'╢', u'╖', u'╕', u'╣', u'║', u'╗', u'╝', u'╜', u'╛', u'┐',
    u'└', u'┴', u'┬', u'├', u'─', u'┼', u'╞', u'╟', u'╚', u'╔', u'╩', u'╦', u'╠', u'═', u'╬', u'╧',
    u'╨', u'╤', u'╥', u'╙', u'╘', u'╒', u'╓', u'╫', u'╪', u'┘', u'┌', u'█', u'▄', u'▌', u'▐', u'▀',
    u'α', u'ß', u'Γ', u'π', u'Σ', u'σ', u'µ', u'τ', u'Φ', u'Θ', u'Ω', u'δ', u'∞', u'φ', u'ε', u'∩',
    u'≡', u'±', u'≥', u'≤', u'⌠', u'⌡', u'÷', u'≈', u'°', u'∙', u'·', u'√', u'ⁿ', u'²', u'■', u'\u00A0',
};
// clang-format on

struct Pc437Code {
    char16_t character;
    uint8_t code;
};

// The upper half ordered by character, for a binary search when writing.
constexpr std::array<Pc437Code, 128> kPc437ByCharacter = [] {
    std::array<Pc437Code, 128> codes{};
    for (size_t i = 0; i < codes.size(); ++i) {
        // The index is the code less 0x80: 'é' stands at index 2 and so gets 0x82.
        codes[i] = {kPc437High[i], static_cast<uint8_t>(0x80 + i)};
    }
    // The binary search in Pc437CodeOf relies on this order; the source table is ordered by code,
    // not by character.
    std::sort(codes.begin(), codes.end(),
              [](const Pc437Code& a, const Pc437Code& b) { return a.character < b.character; });
    return codes;
}();

// ASCII maps to itself, control characters included. The comparison is made in 32 bits, so a
// character beyond U+FFFF sorts after every entry and is not found, rather than being cut down to
// a wrong match.
std::optional<uint8_t> Pc437CodeOf(char32_t c) {
    if (c < 0x80) {
        return static_cast<uint8_t>(c);
    }
    const auto* found = std::lower_bound(
        kPc437ByCharacter.begin(), kPc437ByCharacter.end(), c,
        [](const Pc437Code& entry, char32_t wanted) { return entry.character < wanted; });
    // The search yields the first entry not below c, which may be a different character, so
    // equality has to be checked as well.
    if (found == kPc437ByCharacter.end() || found->character != c) {
        return std::nullopt;
    }
    return found->code;
}

char32_t Pc437Character(uint8_t code) {
    return code < 0x80 ? char32_t{code} : char32_t{kPc437High[code - 0x80]};
}

// The sets of one byte a character: the byte of a character, nullopt for none.
template <typename CodeOf>
std::optional<std::string> SingleBytes(std::string_view utf8, CodeOf codeOf) {
    std::string bytes;
    // Enough for any text, since each character takes at least one byte in UTF-8 and gives at most
    // one here.
    bytes.reserve(utf8.size());
    bool fits = true;
    ForEachCharacter(utf8, [&](char32_t c) {
        // The callback cannot end the walk, so a failure has to stick: once fits is false, code
        // stays empty, fits stays false and codeOf is not asked again.
        const std::optional<uint8_t> code = fits ? codeOf(c) : std::nullopt;
        fits = code.has_value();
        if (fits) {
            bytes.push_back(static_cast<char>(*code));
        }
    });
    return fits ? std::optional<std::string>(std::move(bytes)) : std::nullopt;
}

// The reverse of SingleBytes, with a plain loop that can stop at the first byte without a
// character.
template <typename CharacterOf>
std::optional<std::string> TextOfSingleBytes(std::string_view bytes, CharacterOf characterOf) {
    std::string utf8;
    utf8.reserve(bytes.size());
    for (char byte : bytes) {
        // The cast keeps bytes from 0x80 on positive where char is signed; 0xE9 would otherwise
        // reach the lookup as a negative value.
        const std::optional<char32_t> c = characterOf(static_cast<uint8_t>(byte));
        if (!c) {
            return std::nullopt;
        }
        AppendUtf8(utf8, *c);
    }
    return utf8;
}

// The cast loses nothing as long as limit is at most 0x100, which holds for both callers.
std::optional<uint8_t> BelowLimit(char32_t c, char32_t limit) {
    return c < limit ? std::optional<uint8_t>(static_cast<uint8_t>(c)) : std::nullopt;
}

// The whole default alphabet with its extension table: what a device's set of GSM codes holds.
std::optional<std::string> GsmCodes(std::string_view utf8) {
    // Measured before converting, so that a character outside the alphabet is refused instead of
    // reaching the device as a blank.
    if (pdu::MeasureText(utf8, pdu::TextCoding::kExtended7Bit).blanks != 0) {
        return std::nullopt;
    }
    std::string codes;
    pdu::AppendGsmCodes(codes, utf8, pdu::TextCoding::kExtended7Bit);
    return codes;
}

// Always a text: as the PDU decoder reads them, a code from 0x80 on (which no GSM set has) and
// an escape without its code read as spaces.
std::string TextOfGsmCodes(std::string_view codes) {
    std::string utf8;
    pdu::AppendTextOfGsmCodes(utf8, codes);
    return utf8;
}

// The length must be a whole number of characters, not just of octets: "0041" passes with 4 digits
// a character, while "00" passes only with 2.
std::optional<std::string> OctetsOfDigits(std::string_view digits, size_t digitsPerCharacter) {
    if (digits.size() % digitsPerCharacter != 0 || !pdu::IsHexText(digits)) {
        return std::nullopt;
    }
    return CPduCodec::HexToBytes(digits);
}

std::optional<std::string> Ucs2Digits(std::string_view utf8) {
    std::string octets;
    pdu::AppendUcs2(octets, utf8);
    return CPduCodec::BytesToHex(octets);
}

// Asking for four digits a character guarantees that the decoder gets whole pairs of octets.
std::optional<std::string> TextOfUcs2Digits(std::string_view digits) {
    std::optional<std::string> octets = OctetsOfDigits(digits, 4);
    if (!octets) {
        return std::nullopt;
    }
    std::string utf8;
    pdu::AppendTextOfUcs2(utf8, *octets);
    return utf8;
}

}  // namespace

std::optional<CharacterSet> CharacterSetNamed(std::string_view name) {
    struct Named {
        std::string_view name;
        CharacterSet set;
    };
    static constexpr std::array<Named, 7> kNames = {{
        {"", CharacterSet::kGsm},
        {kGsmName, CharacterSet::kGsm},
        {kUcs2Name, CharacterSet::kUcs2},
        {"IRA", CharacterSet::kIra},
        {"8859-1", CharacterSet::kLatin1},
        {"PCCP437", CharacterSet::kPc437},
        {kHexName, CharacterSet::kHex},
    }};
    for (const Named& known : kNames) {
        // Only the letters of the given name are raised to upper case, so an entry of the table
        // must be in upper case to be found. Lengths are compared too: "ira" matches "IRA", "IR"
        // does not.
        if (std::equal(known.name.begin(), known.name.end(), name.begin(), name.end(),
                       [](char a, char b) { return a == (b >= 'a' && b <= 'z' ? b - 32 : b); })) {
            return known.set;
        }
    }
    return std::nullopt;
}

bool CarriesDigits(CharacterSet set) {
    return set == CharacterSet::kUcs2 || set == CharacterSet::kHex;
}

// An unknown name also gives false, so false does not prove that the set is a known one.
bool CarriesDigits(std::string_view setName) {
    std::optional<CharacterSet> set = CharacterSetNamed(setName);
    return set && CarriesDigits(*set);
}

std::optional<std::string> ToDevice(std::string_view utf8, CharacterSet set) {
    // Checked once for every set, so the conversions below can count on well-formed input.
    if (!IsValidUtf8(utf8)) {
        return std::nullopt;
    }
    switch (set) {
        case CharacterSet::kGsm:
            return GsmCodes(utf8);
        case CharacterSet::kUcs2:
            return Ucs2Digits(utf8);
        case CharacterSet::kIra:
            return SingleBytes(utf8, [](char32_t c) { return BelowLimit(c, 0x80); });
        case CharacterSet::kLatin1:
            return SingleBytes(utf8, [](char32_t c) { return BelowLimit(c, 0x100); });
        case CharacterSet::kPc437:
            return SingleBytes(utf8, Pc437CodeOf);
        // The digits spell GSM codes, not UTF-8 bytes: "@" is code 0x00 and travels as "00".
        case CharacterSet::kHex: {
            std::optional<std::string> codes = GsmCodes(utf8);
            return codes ? std::optional<std::string>(CPduCodec::BytesToHex(*codes)) : std::nullopt;
        }
    }
    // Every case above returns, so only a value without a case gets here.
    return std::nullopt;
}

// GSM, Latin-1 and code page 437 accept any bytes; IRA refuses a byte from 0x80 on, and the two
// digit sets refuse text that is not whole groups of hex digits.
std::optional<std::string> FromDevice(std::string_view bytes, CharacterSet set) {
    switch (set) {
        case CharacterSet::kGsm:
            return TextOfGsmCodes(bytes);
        case CharacterSet::kUcs2:
            return TextOfUcs2Digits(bytes);
        case CharacterSet::kIra:
            return TextOfSingleBytes(bytes, [](uint8_t b) {
                return b < 0x80 ? std::optional<char32_t>(b) : std::nullopt;
            });
        case CharacterSet::kLatin1:
            return TextOfSingleBytes(bytes, [](uint8_t b) { return std::optional<char32_t>(b); });
        case CharacterSet::kPc437:
            return TextOfSingleBytes(
                bytes, [](uint8_t b) { return std::optional<char32_t>(Pc437Character(b)); });
        case CharacterSet::kHex: {
            std::optional<std::string> codes = OctetsOfDigits(bytes, 2);
            return codes ? std::optional<std::string>(TextOfGsmCodes(*codes)) : std::nullopt;
        }
    }
    return std::nullopt;
}

// nullopt means either an unknown set name or a text the set cannot carry; a caller that must tell
// them apart has to ask CharacterSetNamed itself.
std::optional<std::string> ToDevice(std::string_view utf8, std::string_view setName) {
    std::optional<CharacterSet> set = CharacterSetNamed(setName);
    return set ? ToDevice(utf8, *set) : std::nullopt;
}

std::optional<std::string> FromDevice(std::string_view bytes, std::string_view setName) {
    std::optional<CharacterSet> set = CharacterSetNamed(setName);
    return set ? FromDevice(bytes, *set) : std::nullopt;
}

}  // namespace revovu::charset
