/*
 * Allocates, measures and frees BSTRs. Every allocation ends in AllocBstrBytes, which lays out
 * prefix, text and terminator in one malloc block and returns a pointer past the prefix. Measuring
 * and freeing step back over that prefix, so they accept only null or pointers made here.
 */
#include "control/com/bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace revovu::com {
namespace {

constexpr size_t kPrefix = sizeof(uint32_t);
constexpr size_t kTerminator = sizeof(OLECHAR);
// The prefix holds the byte length as 32 bits; keep room for the prefix and the 0 unit.
constexpr UINT kLongestBytes = std::numeric_limits<uint32_t>::max() - kPrefix - kTerminator;

// The text must not be null; callers test that first.
uint32_t& PrefixOf(BSTR text) {
    return *reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(text) - kPrefix);
}

}  // namespace

BSTR AllocBstrBytes(const char* bytes, UINT byteLength) {
    if (byteLength > kLongestBytes) {
        return nullptr;
    }
    // One more byte than the terminator: an odd length still ends in a whole 0 unit.
    char* block = static_cast<char*>(std::malloc(kPrefix + byteLength + kTerminator + 1));
    if (block == nullptr) {
        return nullptr;
    }
    const uint32_t length = byteLength;
    std::memcpy(block, &length, kPrefix);
    char* text = block + kPrefix;
    if (bytes != nullptr) {
        std::memcpy(text, bytes, byteLength);
    } else {
        std::memset(text, 0, byteLength);
    }
    // For 3 bytes this clears bytes 3, 4 and 5, so the 16-bit unit at bytes 4 and 5 is a whole 0.
    std::memset(text + byteLength, 0, kTerminator + 1);
    return reinterpret_cast<BSTR>(text);
}

BSTR AllocBstr(const OLECHAR* text, UINT length) {
    // Dividing the limit keeps the product within 32 bits: 0x80000000 units would otherwise wrap
    // to 0 bytes.
    if (length > kLongestBytes / sizeof(OLECHAR)) {
        return nullptr;
    }
    return AllocBstrBytes(reinterpret_cast<const char*>(text), length * sizeof(OLECHAR));
}

BSTR AllocBstr(const OLECHAR* text) {
    if (text == nullptr) {
        return nullptr;
    }
    UINT length = 0;
    while (text[length] != 0) {
        ++length;
    }
    return AllocBstr(text, length);
}

void FreeBstr(BSTR text) {
    if (text != nullptr) {
        std::free(reinterpret_cast<char*>(text) - kPrefix);
    }
}

UINT BstrByteLength(BSTR text) {
    return text == nullptr ? 0 : PrefixOf(text);
}

UINT BstrLength(BSTR text) {
    // An odd length rounds down: 3 bytes count as 1 unit.
    return BstrByteLength(text) / sizeof(OLECHAR);
}

}  // namespace revovu::com
