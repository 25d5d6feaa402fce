/*
 * Writes log lines to standard error, one at a time under a lock, so threads never mix theirs.
 */
#include "daemon_log.h"

#include <iostream>

namespace revovu::daemon {

void Log::Line(std::string_view text) {
    std::lock_guard lock(mutex_);
    std::cerr << text << std::endl;
}

std::string Log::TextPart(std::string_view text) const {
    return withTexts_ ? ": " + std::string(text) : std::string();
}

}  // namespace revovu::daemon
