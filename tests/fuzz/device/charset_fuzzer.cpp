// Any bytes as a device's text in any character set, and as a text to write in it: what is read
// is UTF-8, what the library writes the device reads back, and the sets of single bytes and
// UCS2 give back what they read.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "device/device_charset.h"
#include "fuzz_require.h"
#include "platform/utf8.h"

namespace {

using revovu::charset::CharacterSet;
using revovu::charset::FromDevice;
using revovu::charset::ToDevice;
using revovu::fuzz::Require;

constexpr CharacterSet kSets[] = {CharacterSet::kGsm,    CharacterSet::kUcs2,  CharacterSet::kIra,
                                  CharacterSet::kLatin1, CharacterSet::kPc437, CharacterSet::kHex};

bool KeepsEveryByte(CharacterSet set) {
    return set == CharacterSet::kIra || set == CharacterSet::kLatin1 || set == CharacterSet::kPc437;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const CharacterSet set = kSets[input.ConsumeIntegralInRange<size_t>(0, std::size(kSets) - 1)];
    const std::string bytes = input.ConsumeRemainingBytesAsString();

    if (const auto text = FromDevice(bytes, set)) {
        Require(revovu::IsValidUtf8(*text));
        const auto again = ToDevice(*text, set);
        Require(!KeepsEveryByte(set) || again == bytes);
        Require(set != CharacterSet::kUcs2 || again.has_value());
    }
    if (const auto written = ToDevice(bytes, set)) {
        Require(revovu::IsValidUtf8(bytes));
        const auto read = FromDevice(*written, set);
        Require(read.has_value());
        Require(set == CharacterSet::kGsm || set == CharacterSet::kHex || *read == bytes);
    }
    return 0;
}
