// Opens a web address with the desktop's opener (xdg-open, else gio open), started directly
// with its arguments, never through a shell, and not waited for.
#pragma once

#include <cstddef>
#include <string>

namespace revovu::ui {

// False when no opener is found on PATH (nothing is started, nothing reported) or it could
// not be started.
bool OpenWebAddress(const std::string& address);

// Collects the openers that have ended, so none stays behind as a zombie of the host; the
// number still running. Every open does this too.
size_t ReapWebOpeners();

}  // namespace revovu::ui
