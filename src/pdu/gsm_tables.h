// The character tables of the 7-bit codings (GSM 03.38, 3GPP TS 23.038 6.2.1 and annex A): the
// default alphabet and its extension table, and the national language tables a user data
// header may name in their place. Each is indexed by the code; a single shift table holds 0
// where it has no character.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "pdu/gsm_text.h"

namespace revovu::pdu {

using GsmTable = std::array<char16_t, 128>;

inline constexpr uint8_t kEscape = 0x1B;

// clang-format off

// The default alphabet as read. Two codes keep the reading the component always gave them,
// because it sends the dollar sign and the underscore there: 0x24 (the currency sign in the
// standard) reads as '$' and 0x5F (the section sign) as '_'. The escape reads as a space where
// it stands for no character: after another escape.
inline constexpr GsmTable kDefaultAlphabet = {
    u'@',  u'£',  u'$',  u'¥',  u'è',  u'é',  u'ù',  u'ì',  u'ò',  u'Ç',  u'\n', u'Ø',  u'ø',  u'\r', u'Å',  u'å',
    u'Δ',  u'_',  u'Φ',  u'Γ',  u'Λ',  u'Ω',  u'Π',  u'Ψ',  u'Σ',  u'Θ',  u'Ξ',  u' ',  u'Æ',  u'æ',  u'ß',  u'É',
    u' ',  u'!',  u'"',  u'#',  u'$',  u'%',  u'&',  u'\'', u'(',  u')',  u'*',  u'+',  u',',  u'-',  u'.',  u'/',
    u'0',  u'1',  u'2',  u'3',  u'4',  u'5',  u'6',  u'7',  u'8',  u'9',  u':',  u';',  u'<',  u'=',  u'>',  u'?',
    u'¡',  u'A',  u'B',  u'C',  u'D',  u'E',  u'F',  u'G',  u'H',  u'I',  u'J',  u'K',  u'L',  u'M',  u'N',  u'O',
    u'P',  u'Q',  u'R',  u'S',  u'T',  u'U',  u'V',  u'W',  u'X',  u'Y',  u'Z',  u'Ä',  u'Ö',  u'Ñ',  u'Ü',  u'_',
    u'¿',  u'a',  u'b',  u'c',  u'd',  u'e',  u'f',  u'g',  u'h',  u'i',  u'j',  u'k',  u'l',  u'm',  u'n',  u'o',
    u'p',  u'q',  u'r',  u's',  u't',  u'u',  u'v',  u'w',  u'x',  u'y',  u'z',  u'ä',  u'ö',  u'ñ',  u'ü',  u'à',
};

// The national locking shift tables are read as the standard writes them (the currency,
// ordinal and section signs included): their senders follow it.
inline constexpr GsmTable kTurkishLocking = {
    u'@',  u'£',  u'$',  u'¥',  u'€',  u'é',  u'ù',  u'ı',  u'ò',  u'Ç',  u'\n', u'Ğ',  u'ğ',  u'\r', u'Å',  u'å',
    u'Δ',  u'_',  u'Φ',  u'Γ',  u'Λ',  u'Ω',  u'Π',  u'Ψ',  u'Σ',  u'Θ',  u'Ξ',  u' ',  u'Ş',  u'ş',  u'ß',  u'É',
    u' ',  u'!',  u'"',  u'#',  u'¤',  u'%',  u'&',  u'\'', u'(',  u')',  u'*',  u'+',  u',',  u'-',  u'.',  u'/',
    u'0',  u'1',  u'2',  u'3',  u'4',  u'5',  u'6',  u'7',  u'8',  u'9',  u':',  u';',  u'<',  u'=',  u'>',  u'?',
    u'İ',  u'A',  u'B',  u'C',  u'D',  u'E',  u'F',  u'G',  u'H',  u'I',  u'J',  u'K',  u'L',  u'M',  u'N',  u'O',
    u'P',  u'Q',  u'R',  u'S',  u'T',  u'U',  u'V',  u'W',  u'X',  u'Y',  u'Z',  u'Ä',  u'Ö',  u'Ñ',  u'Ü',  u'§',
    u'ç',  u'a',  u'b',  u'c',  u'd',  u'e',  u'f',  u'g',  u'h',  u'i',  u'j',  u'k',  u'l',  u'm',  u'n',  u'o',
    u'p',  u'q',  u'r',  u's',  u't',  u'u',  u'v',  u'w',  u'x',  u'y',  u'z',  u'ä',  u'ö',  u'ñ',  u'ü',  u'à',
};

inline constexpr GsmTable kPortugueseLocking = {
    u'@',  u'£',  u'$',  u'¥',  u'ê',  u'é',  u'ú',  u'í',  u'ó',  u'ç',  u'\n', u'Ô',  u'ô',  u'\r', u'Á',  u'á',
    u'Δ',  u'_',  u'ª',  u'Ç',  u'À',  u'∞',  u'^',  u'\\', u'€',  u'Ó',  u'|',  u' ',  u'Â',  u'â',  u'Ê',  u'É',
    u' ',  u'!',  u'"',  u'#',  u'º',  u'%',  u'&',  u'\'', u'(',  u')',  u'*',  u'+',  u',',  u'-',  u'.',  u'/',
    u'0',  u'1',  u'2',  u'3',  u'4',  u'5',  u'6',  u'7',  u'8',  u'9',  u':',  u';',  u'<',  u'=',  u'>',  u'?',
    u'Í',  u'A',  u'B',  u'C',  u'D',  u'E',  u'F',  u'G',  u'H',  u'I',  u'J',  u'K',  u'L',  u'M',  u'N',  u'O',
    u'P',  u'Q',  u'R',  u'S',  u'T',  u'U',  u'V',  u'W',  u'X',  u'Y',  u'Z',  u'Ã',  u'Õ',  u'Ú',  u'Ü',  u'§',
    u'~',  u'a',  u'b',  u'c',  u'd',  u'e',  u'f',  u'g',  u'h',  u'i',  u'j',  u'k',  u'l',  u'm',  u'n',  u'o',
    u'p',  u'q',  u'r',  u's',  u't',  u'u',  u'v',  u'w',  u'x',  u'y',  u'z',  u'ã',  u'õ',  u'`',  u'ü',  u'à',
};

// clang-format on

struct GsmEntry {
    uint8_t code;
    char16_t character;
};

// The default extension table; every national single shift table holds it too.
inline constexpr GsmEntry kExtensionEntries[] = {
    {0x0A, u'\f'}, {0x14, u'^'}, {0x28, u'{'}, {0x29, u'}'}, {0x2F, u'\\'},
    {0x3C, u'['},  {0x3D, u'~'}, {0x3E, u']'}, {0x40, u'|'}, {0x65, u'€'},
};

// A single shift table: the default extension table and a language's own entries.
constexpr GsmTable ExtensionTableWith(std::initializer_list<GsmEntry> national) {
    GsmTable table{};
    for (const GsmEntry& e : kExtensionEntries) {
        table[e.code] = e.character;
    }
    for (const GsmEntry& e : national) {
        table[e.code] = e.character;
    }
    return table;
}

inline constexpr GsmTable kDefaultExtension = ExtensionTableWith({});

// clang-format off
inline constexpr GsmTable kTurkishSingle = ExtensionTableWith({
    {0x47, u'Ğ'}, {0x49, u'İ'}, {0x53, u'Ş'}, {0x63, u'ç'}, {0x67, u'ğ'}, {0x69, u'ı'}, {0x73, u'ş'}});

inline constexpr GsmTable kSpanishSingle = ExtensionTableWith({
    {0x09, u'ç'}, {0x41, u'Á'}, {0x49, u'Í'}, {0x4F, u'Ó'}, {0x55, u'Ú'},
    {0x61, u'á'}, {0x69, u'í'}, {0x6F, u'ó'}, {0x75, u'ú'}});

inline constexpr GsmTable kPortugueseSingle = ExtensionTableWith({
    {0x05, u'ê'}, {0x09, u'ç'}, {0x0B, u'Ô'}, {0x0C, u'ô'}, {0x0E, u'Á'}, {0x0F, u'á'},
    {0x12, u'Φ'}, {0x13, u'Γ'}, {0x15, u'Ω'}, {0x16, u'Π'}, {0x17, u'Ψ'}, {0x18, u'Σ'},
    {0x19, u'Θ'}, {0x1F, u'Ê'}, {0x41, u'À'}, {0x49, u'Í'}, {0x4F, u'Ó'}, {0x55, u'Ú'},
    {0x5B, u'Ã'}, {0x5C, u'Õ'}, {0x61, u'Â'}, {0x69, u'í'}, {0x6F, u'ó'}, {0x75, u'ú'},
    {0x7B, u'ã'}, {0x7C, u'õ'}, {0x7F, u'â'}});
// clang-format on

// The table a locking shift to the language gives (the default alphabet for 0), or null when
// that table is not known here.
constexpr const GsmTable* LockingShiftTable(uint8_t language) {
    switch (language) {
        case 0:
            return &kDefaultAlphabet;
        case kTurkish:
            return &kTurkishLocking;
        case kPortuguese:
            return &kPortugueseLocking;
        default:
            return nullptr;
    }
}

// The table a single shift to the language gives (the extension table for 0), or null.
constexpr const GsmTable* SingleShiftTable(uint8_t language) {
    switch (language) {
        case 0:
            return &kDefaultExtension;
        case kTurkish:
            return &kTurkishSingle;
        case kSpanish:
            return &kSpanishSingle;
        case kPortuguese:
            return &kPortugueseSingle;
        default:
            return nullptr;
    }
}

}  // namespace revovu::pdu
