/*
 * Checks for a display on behalf of a desktop command and, without one, prints the hint and
 * records the exit status, leaving the return to the caller.
 */
#include "desktop_command.h"

#include <iostream>

#include "command.h"
#include "platform/graphical_toolkit.h"

namespace revovu::cli {

bool DisplayOrHint(const std::string& command, const std::string& hint) {
    if (ui::DisplayAvailable()) {
        return true;
    }
    std::cerr << "revovu " << command
              << ": no display (neither DISPLAY, WAYLAND_DISPLAY nor QT_QPA_PLATFORM is set); "
              << hint << "\n";
    ExitWith(kNoDisplayStatus);
    return false;
}

}  // namespace revovu::cli
