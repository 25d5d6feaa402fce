// A provider's country list, whatever its sizes and offsets say: read within the bytes or
// refused, and every name it gives can stand as one item of a list text.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_require.h"
#include "platform/utf8.h"
#include "telephony/country_list_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace revovu;
    const auto countries =
        telephony::ReadCountryList(std::span(reinterpret_cast<const std::byte*>(data), size));
    if (!countries) {
        return 0;
    }
    for (const telephony::Country& country : *countries) {
        fuzz::Require(IsValidUtf8(country.name));
        fuzz::Require(country.name.find_first_of(std::string("|\0", 2)) == std::string::npos);
    }
    return 0;
}
