// Where the service profiles live in the registry, and which names may become a subkey.
#pragma once

#include <string>
#include <string_view>

namespace revovu {

inline constexpr const char* kServicesKey =
    "Software\\Ostrevan Software Engineering\\Parvela Services";

// The subkey that holds one profile.
std::string ServiceKeyPath(std::string_view name);

// A name may become a subkey and an item of a "|" list: not empty, no '\' (which would reach
// another key) and no '|' (which would split the list), short enough to be read back through
// the 1024-byte string buffer.
bool IsStorableServiceName(std::string_view name);

}  // namespace revovu
