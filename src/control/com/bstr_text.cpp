/*
 * Converts between UTF-8 and UTF-16, strictly towards UTF-8 and leniently towards BSTRs. Surrogate
 * pairs are joined on the way in and split on the way out.
 */
#include "control/com/bstr_text.h"

#include "control/com/bstr.h"
#include "platform/utf8.h"

namespace revovu::com {
namespace {

bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void AppendUtf16(std::u16string& out, char32_t codePoint) {
    if (codePoint < 0x10000) {
        out.push_back(static_cast<char16_t>(codePoint));
        return;
    }
    // U+1F600 leaves 0xF600: the upper bits 0x3D give 0xD83D, the lower ten 0x200 give 0xDE00.
    codePoint -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
}

}  // namespace

std::optional<std::string> BstrToUtf8(BSTR text) {
    // Tested first because BstrLength would silently drop the odd byte.
    if (BstrByteLength(text) % sizeof(OLECHAR) != 0) {
        return std::nullopt;
    }
    const UINT length = BstrLength(text);
    std::string out;
    out.reserve(length);
    for (UINT i = 0; i < length; ++i) {
        const char32_t unit = text[i];
        // A low surrogate met here has no partner, since a paired one is consumed together with
        // its high half below.
        if (IsLowSurrogate(unit)) {
            return std::nullopt;
        }
        if (!IsHighSurrogate(unit)) {
            AppendUtf8(out, unit);
            continue;
        }
        if (i + 1 >= length || !IsLowSurrogate(text[i + 1])) {
            return std::nullopt;
        }
        const char32_t low = text[++i];
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    }
    return out;
}

BSTR Utf8ToBstr(std::string_view text) {
    std::u16string units;
    units.reserve(text.size());
    ForEachCharacter(text, [&](char32_t c) {
        AppendUtf16(units, c == kInvalidUtf8 ? kReplacementCharacter : c);
    });
    // An empty text still yields an allocated BSTR of length 0, not null.
    return AllocBstr(units.data(), static_cast<UINT>(units.size()));
}

}  // namespace revovu::com
