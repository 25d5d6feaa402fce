// Any bytes as a BSTR: its text is refused or converted, and text converted back is the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "control/com/bstr.h"
#include "control/com/bstr_text.h"

using namespace revovu::com;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BSTR given = AllocBstrBytes(reinterpret_cast<const char*>(data), static_cast<UINT>(size));
    auto text = BstrToUtf8(given);
    if (text) {
        BSTR back = Utf8ToBstr(*text);
        if (BstrByteLength(back) != BstrByteLength(given) ||
            !std::equal(back, back + BstrLength(back), given)) {
            std::abort();  // UTF-16 that was read must come back unchanged
        }
        FreeBstr(back);
    }
    FreeBstr(given);
    // The same bytes as internal text: always a BSTR that reads back.
    BSTR made = Utf8ToBstr(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!BstrToUtf8(made)) {
        std::abort();
    }
    FreeBstr(made);
    return 0;
}
