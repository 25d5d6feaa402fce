// The commands that show something on the desktop (revovu config without arguments, revovu
// tray) need a display; without one they say which commands do the same on a terminal.
#pragma once

#include <string>

namespace revovu::cli {

// The exit status of a command that needs a display and found none.
inline constexpr int kNoDisplayStatus = 3;

// True when a display exists; otherwise says so with the hint and sets the exit status.
bool DisplayOrHint(const std::string& command, const std::string& hint);

}  // namespace revovu::cli
