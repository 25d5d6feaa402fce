// The countries of a country list as a provider filled it in. The provider is code of another
// package: every size and offset is checked against the bytes it says it used before anything
// is read, and a list that breaks a rule is refused whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace revovu::telephony {

struct Country {
    std::string name;  // UTF-8
    uint32_t code;     // the dialling code
};

// The entries in the provider's order; nullopt when a size or an offset leaves the used bytes,
// or a name is not UTF-8 or holds a control character or the list separator '|'.
std::optional<std::vector<Country>> ReadCountryList(std::span<const std::byte> list);

}  // namespace revovu::telephony
