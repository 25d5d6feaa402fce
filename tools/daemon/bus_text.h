// What crosses the bus: text that D-Bus accepts and times in both forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace revovu::daemon {

// The text with every byte that is not part of valid UTF-8 replaced by U+FFFD: a host code
// page other than UTF-8 must not make a message unsendable on the bus.
std::string BusText(std::string_view text);
// The OLE date (local time) as seconds since the Unix epoch; 0 for an invalid or zero date.
int64_t UnixTime(double oleDate);
// The items of a library list ("a|b|").
std::vector<std::string> ListItems(std::string_view list);

}  // namespace revovu::daemon
