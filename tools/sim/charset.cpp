/*
 * Converts text between UTF-8 and the byte forms the device uses. On the way out ToDeviceText
 * splits the UTF-8 into code points, then packs them as GSM codes, single bytes or 16-bit units,
 * with hexadecimal digits on top for the UCS2 and HEX sets. On the way in FromDeviceText undoes
 * the digits first and rebuilds UTF-8 through AppendUtf8. The two directions differ in strictness:
 * outgoing characters that do not fit turn into "?", while an incoming byte outside the set or a
 * bad digit voids the whole text.
 */
#include "charset.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>

namespace revovu::sim {
namespace {

// 23.038 6.2.1: the default alphabet, code by code.
constexpr std::array<char32_t, 128> kGsmBasic = {
    U'@',      U'\u00A3', U'$',      U'\u00A5', U'\u00E8', U'\u00E9', U'\u00F9', U'\u00EC',
    U'\u00F2', U'\u00C7', U'\n',     U'\u00D8', U'\u00F8', U'\r',     U'\u00C5', U'\u00E5',
    U'\u0394', U'_',      U'\u03A6', U'\u0393', U'\u039B', U'\u03A9', U'\u03A0', U'\u03A8',
    U'\u03A3', U'\u0398', U'\u039E', U'\x1B',   U'\u00C6', U'\u00E6', U'\u00DF', U'\u00C9',
    U' ',      U'!',      U'"',      U'#',      U'\u00A4', U'%',      U'&',      U'\'',
    U'(',      U')',      U'*',      U'+',      U',',      U'-',      U'.',      U'/',
    U'0',      U'1',      U'2',      U'3',      U'4',      U'5',      U'6',      U'7',
    U'8',      U'9',      U':',      U';',      U'<',      U'=',      U'>',      U'?',
    U'\u00A1', U'A',      U'B',      U'C',      U'D',      U'E',      U'F',      U'G',
    U'H',      U'I',      U'J',      U'K',      U'L',      U'M',      U'N',      U'O',
    U'P',      U'Q',      U'R',      U'S',      U'T',      U'U',      U'V',      U'W',
    U'X',      U'Y',      U'Z',      U'\u00C4', U'\u00D6', U'\u00D1', U'\u00DC', U'\u00A7',
    U'\u00BF', U'a',      U'b',      U'c',      U'd',      U'e',      U'f',      U'g',
    U'h',      U'i',      U'j',      U'k',      U'l',      U'm',      U'n',      U'o',
    U'p',      U'q',      U'r',      U's',      U't',      U'u',      U'v',      U'w',
    U'x',      U'y',      U'z',      U'\u00E4', U'\u00F6', U'\u00F1', U'\u00FC', U'\u00E0',
};

// Holds a place of its own in kGsmBasic, so that the index of the entries after it still equals
// their code. Both directions have to treat it apart from the characters.
constexpr uint8_t kGsmEscape = 0x1B;

// 23.038 6.2.1.1: the extension table reached through the escape code.
struct Extension {
    uint8_t code;
    char32_t character;
};
// None of these characters is in kGsmBasic, so a character has one encoding at most. "[" goes out
// as the two bytes 1B 3C.
constexpr std::array<Extension, 10> kGsmExtension = {{
    {0x0A, U'\f'},
    {0x14, U'^'},
    {0x28, U'{'},
    {0x29, U'}'},
    {0x2F, U'\\'},
    {0x3C, U'['},
    {0x3D, U'~'},
    {0x3E, U']'},
    {0x40, U'|'},
    {0x65, U'\u20AC'},
}};

// Yields one code point per well-formed sequence and "?" for a byte that starts none, so bad input
// shortens nothing silently and the conversion itself cannot fail.
std::vector<char32_t> DecodeUtf8(std::string_view text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        auto byte = static_cast<uint8_t>(text[i]);
        // The leading bits tell how many bytes follow: 0xE2 >> 4 is 14, so two. A stray
        // continuation byte falls through to 3 and is turned down by the range test below.
        size_t extra = byte < 0x80 ? 0 : (byte >> 5) == 6 ? 1 : (byte >> 4) == 14 ? 2 : 3;
        // 0xC0 and 0xC1 could only begin overlong forms, and bytes above 0xF4 lie past the end of
        // Unicode. The length test keeps the inner loop within a text that is cut off in
        // mid-character.
        bool valid = (byte < 0x80 || (byte >= 0xC2 && byte <= 0xF4)) && i + extra < text.size();
        // The mask keeps the payload bits of the first byte. For E2 82 AC it leaves 2, and the
        // loop then makes 0x82 and 0x20AC of it, the euro sign.
        char32_t cp = extra == 0 ? byte : byte & (0x3F >> extra);
        for (size_t k = 1; valid && k <= extra; ++k) {
            auto next = static_cast<uint8_t>(text[i + k]);
            valid = (next >> 6) == 2;
            cp = (cp << 6) | (next & 0x3F);
        }
        out.push_back(valid ? cp : U'?');
        // After a bad sequence just one byte is skipped, so that a good character right behind it
        // survives: E2 41 gives "?" and "A".
        i += valid ? extra + 1 : 1;
    }
    return out;
}

// The size of the code point picks the length. U+00E9 takes two bytes: 0xC0 | 3 is C3 and 0x80 |
// 0x29 is A9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Searches the basic table first and the extension table second; an extension character costs two
// codes, so the result can be longer than the input.
std::string GsmCodes(const std::vector<char32_t>& characters) {
    std::string codes;
    for (char32_t c : characters) {
        bool found = false;
        for (size_t code = 0; code < kGsmBasic.size() && !found; ++code) {
            // The escape code is passed over because, sent as a character, it would swallow the
            // code that follows it. An escape character in the text therefore ends up as "?".
            if (kGsmBasic[code] == c && code != kGsmEscape) {
                codes += static_cast<char>(code);
                found = true;
            }
        }
        for (size_t k = 0; k < kGsmExtension.size() && !found; ++k) {
            if (kGsmExtension[k].character == c) {
                codes += static_cast<char>(kGsmEscape);
                codes += static_cast<char>(kGsmExtension[k].code);
                found = true;
            }
        }
        if (!found) {
            // "?" has the same code, 0x3F, in the GSM alphabet as in ASCII, so the plain literal
            // is right here.
            codes += '?';
        }
    }
    return codes;
}

// Expects one code per byte, not packed septets.
std::optional<std::string> FromGsmCodes(std::string_view codes) {
    std::string out;
    for (size_t i = 0; i < codes.size(); ++i) {
        auto code = static_cast<uint8_t>(codes[i]);
        // The alphabet has 128 codes; this test also keeps the table index below in range.
        if (code >= 0x80) {
            return std::nullopt;
        }
        if (code != kGsmEscape) {
            AppendUtf8(out, kGsmBasic[code]);
            continue;
        }
        // Steps on to the code after the escape. An escape at the very end announces a character
        // that is not there, so the text is refused.
        if (++i >= codes.size()) {
            return std::nullopt;
        }
        char32_t character = U' ';  // 23.038: an unknown extension shows as a space
        for (const auto& ext : kGsmExtension) {
            if (ext.code == static_cast<uint8_t>(codes[i])) {
                character = ext.character;
            }
        }
        AppendUtf8(out, character);
    }
    return out;
}

std::string ToHex(std::string_view bytes) {
    std::string hex;
    char digits[3];
    for (char b : bytes) {
        // The cast to an unsigned byte matters: a negative char would be widened with its sign and
        // print as eight digits, of which the buffer holds two.
        std::snprintf(digits, sizeof digits, "%02X", static_cast<uint8_t>(b));
        hex += digits;
    }
    return hex;
}

// Takes digits of either case. An empty input is valid and gives empty bytes.
std::optional<std::string> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        // Checked beforehand because std::stoi is laxer: it would take "+5" or " 5" as a number
        // and throw on "zz".
        if (!std::isxdigit(static_cast<unsigned char>(hex[i])) ||
            !std::isxdigit(static_cast<unsigned char>(hex[i + 1]))) {
            return std::nullopt;
        }
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    }
    return bytes;
}

// Writes the high byte of each unit first, as FromUcs2Bytes reads it.
std::string Ucs2Bytes(const std::vector<char32_t>& characters) {
    std::string bytes;
    auto appendUnit = [&bytes](char32_t unit) {
        bytes += static_cast<char>(unit >> 8);
        bytes += static_cast<char>(unit & 0xFF);
    };
    for (char32_t c : characters) {
        if (c > 0xFFFF) {
            // Code points above 0xFFFF need a surrogate pair. U+1F600 less 0x10000 is 0xF600; its
            // upper ten bits, 0x3D, give D83D and its lower ten, 0x200, give DE00.
            appendUnit(0xD800 + ((c - 0x10000) >> 10));
            appendUnit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            appendUnit(c);
        }
    }
    return bytes;
}

std::optional<std::string> FromUcs2Bytes(std::string_view bytes) {
    if (bytes.size() % 2 != 0) {
        return std::nullopt;
    }
    auto unitAt = [&](size_t i) -> char32_t {
        return (static_cast<uint8_t>(bytes[i]) << 8) | static_cast<uint8_t>(bytes[i + 1]);
    };
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 2) {
        char32_t unit = unitAt(i);
        bool high = unit >= 0xD800 && unit < 0xDC00;
        // With no full unit left, 0 stands in; it is no low surrogate, so a high half at the end
        // counts as a lone one.
        char32_t next = i + 3 < bytes.size() ? unitAt(i + 2) : 0;
        if (high && next >= 0xDC00 && next < 0xE000) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
            // Skips the low half just used; the loop's own step passes the high half.
            i += 2;
        } else {
            // A lone half of a surrogate pair has no character of its own.
            AppendUtf8(out, unit >= 0xD800 && unit < 0xE000 ? U'\uFFFD' : unit);
        }
    }
    return out;
}

// The code point is itself the byte in both sets served here, so the limit alone decides what
// fits.
std::string SingleBytes(const std::vector<char32_t>& characters, char32_t limit) {
    std::string bytes;
    for (char32_t c : characters) {
        bytes += c < limit ? static_cast<char>(c) : '?';
    }
    return bytes;
}

// With a limit of 0x100 no byte is refused, since a byte ends at 0xFF.
std::optional<std::string> FromSingleBytes(std::string_view bytes, unsigned limit) {
    std::string out;
    for (char b : bytes) {
        if (static_cast<uint8_t>(b) >= limit) {
            return std::nullopt;
        }
        AppendUtf8(out, static_cast<uint8_t>(b));
    }
    return out;
}

}  // namespace

// CharsetByName searches this list, so a set that is missing here cannot be chosen by name.
const std::vector<Charset>& AllCharsets() {
    static const std::vector<Charset> all = {Charset::Gsm, Charset::Ira, Charset::Latin1,
                                             Charset::Ucs2, Charset::Hex};
    return all;
}

const char* CharsetName(Charset charset) {
    switch (charset) {
        case Charset::Gsm:
            return "GSM";
        case Charset::Ira:
            return "IRA";
        case Charset::Latin1:
            return "8859-1";
        case Charset::Ucs2:
            return "UCS2";
        case Charset::Hex:
            return "HEX";
    }
    return "";
}

std::optional<Charset> CharsetByName(std::string_view name) {
    for (Charset charset : AllCharsets()) {
        std::string_view known = CharsetName(charset);
        // Sizes are compared first because std::equal reads as many characters from name as known
        // has. Case is ignored: "ucs2" finds UCS2.
        if (known.size() == name.size() &&
            std::equal(known.begin(), known.end(), name.begin(), [](char a, char b) {
                return std::toupper(static_cast<unsigned char>(a)) ==
                       std::toupper(static_cast<unsigned char>(b));
            })) {
            return charset;
        }
    }
    return std::nullopt;
}

// The euro sign shows the difference between the sets: bytes 1B 65 in GSM, "?" in IRA and 8859-1,
// the digits "20AC" in UCS2 and "1B65" in HEX.
std::string ToDeviceText(std::string_view utf8, Charset charset) {
    auto characters = DecodeUtf8(utf8);
    switch (charset) {
        case Charset::Gsm:
            return GsmCodes(characters);
        case Charset::Ira:
            return SingleBytes(characters, 0x80);
        case Charset::Latin1:
            return SingleBytes(characters, 0x100);
        case Charset::Ucs2:
            return ToHex(Ucs2Bytes(characters));
        case Charset::Hex:
            return ToHex(GsmCodes(characters));
    }
    return {};
}

// In the two hexadecimal sets a failure at either stage, digits or codes, gives nothing.
std::optional<std::string> FromDeviceText(std::string_view bytes, Charset charset) {
    switch (charset) {
        case Charset::Gsm:
            return FromGsmCodes(bytes);
        case Charset::Ira:
            return FromSingleBytes(bytes, 0x80);
        case Charset::Latin1:
            return FromSingleBytes(bytes, 0x100);
        case Charset::Ucs2: {
            auto raw = FromHex(bytes);
            return raw ? FromUcs2Bytes(*raw) : std::nullopt;
        }
        case Charset::Hex: {
            auto raw = FromHex(bytes);
            return raw ? FromGsmCodes(*raw) : std::nullopt;
        }
    }
    return std::nullopt;
}

// Counts the bytes that are not continuation bytes (10xxxxxx), which is one per character: C3 A9
// counts as 1. The euro sign also counts as 1, although it takes two GSM codes.
size_t CharacterCount(std::string_view utf8) {
    return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Byte 0xE9 becomes U+00E9, stored as C3 A9. No charset is applied, so the result tells which
// bytes came, not which characters they meant.
std::string BytesAsText(std::string_view bytes) {
    std::string out;
    for (char b : bytes) {
        AppendUtf8(out, static_cast<uint8_t>(b));
    }
    return out;
}

}  // namespace revovu::sim
