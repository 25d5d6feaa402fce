// Split of any prefix and text: segments never exceed one SMS (160 characters, each one code of
// the default alphabet) and carry the whole text in order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdu/nbs_header.h"
#include "platform/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One splitter for the whole run, so the reference counter goes round.
    static revovu::CNbsHeader splitter;
    if (size == 0) {
        return 0;
    }
    const size_t prefixLength = std::min<size_t>(data[0], size - 1);
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    splitter.SetPrefix(std::string(input.substr(0, prefixLength)));
    const std::string_view text = input.substr(prefixLength);

    std::vector<std::string> list{"stale"};
    const int count = splitter.Split(list, text);
    bool sound = count == static_cast<int>(list.size());
    std::string joined;
    const size_t headerLength = count > 1 ? prefixLength + 22 : prefixLength;
    for (const std::string& segment : list) {
        sound = sound && revovu::CountCharacters(segment) <= 160 && segment.size() >= headerLength;
        if (sound) {
            joined.append(segment, headerLength);
        }
    }
    sound = sound && (count == 0 ? list.empty() : joined == text);
    const int reference = splitter.referenceCounter();
    if (!sound || reference < 1 || reference > 256) {
        __builtin_trap();
    }
    splitter.SetPrefix({});
    return 0;
}
