// Times as a person writes them on the command line and reads them in the output, and the OLE
// dates (local time) the library takes and gives.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace revovu::cli {

// "now", "+90s", "+5m", "+2h", "+1d" (from now), "HH:MM" (today), "YYYY-MM-DD HH:MM[:SS]" or
// the same with a "T"; nullopt for anything else.
std::optional<double> ParseSendTime(std::string_view text);
// "YYYY-MM-DD HH:MM:SS"; "unknown" for a date outside the calendar.
std::string ShownTime(double oleDate);

}  // namespace revovu::cli
