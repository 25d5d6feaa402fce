// Any line a device may list goes through Decode: it must answer, never read past the line,
// report its failures consistently, and give text that is valid UTF-8 whatever the coding, the
// escapes, the surrogates or the language shift of the user data header.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pdu/pdu_codec.h"
#include "platform/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    revovu::CPduCodec codec;
    const int result = codec.Decode(line, FUZZ_HAS_SMSC);
    const bool consistent = result == codec.valid &&
                            (result == 1) == (codec.failure == revovu::DecodeFailure::kNone) &&
                            codec.rawTpdu.size() <= line.size();
    // Eight-bit data is the line's own hexadecimal text, kept as it came.
    const bool textIsUtf8 = codec.eightBit != 0 || revovu::IsValidUtf8(codec.text);
    const bool namesAreUtf8 =
        revovu::IsValidUtf8(codec.address) && revovu::IsValidUtf8(codec.serviceCentre);
    if (!consistent || !textIsUtf8 || !namesAreUtf8) {
        __builtin_trap();
    }
    return 0;
}
