// What crosses the bus: text that D-Bus accepts and times in both forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace revovu::daemon {

// The bus speaks UTF-8, the library its hosts' code page. Host text as bus text; text that is
// not valid in the host code page still goes, read as UTF-8 with every malformed sequence
// replaced by U+FFFD, so that no message becomes unsendable on the bus.
std::string BusText(std::string_view host);
// Bus text as host text; a character the host code page lacks becomes '?'.
std::string HostText(std::string_view bus);
// The text with every malformed UTF-8 sequence replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);
// The OLE date (local time) as seconds since the Unix epoch; 0 for an invalid or zero date.
int64_t UnixTime(double oleDate);
// The items of a library list ("a|b|").
std::vector<std::string> ListItems(std::string_view list);

}  // namespace revovu::daemon
