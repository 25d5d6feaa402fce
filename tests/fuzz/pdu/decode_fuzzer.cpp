// Any line a device may list goes through Decode: it must answer, never read past the line, and
// report its failures consistently.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pdu/pdu_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    revovu::CPduCodec codec;
    const int result = codec.Decode(line, FUZZ_HAS_SMSC);
    const bool consistent = result == codec.valid &&
                            (result == 1) == (codec.failure == revovu::DecodeFailure::kNone) &&
                            codec.rawTpdu.size() <= line.size();
    if (!consistent) {
        __builtin_trap();
    }
    return 0;
}
