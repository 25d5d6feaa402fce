// What ends the wait for an AT response, and how PIN values are kept out of the COM log.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace revovu {

// Final result codes with the line end in front of them (V.25ter 5.7). An error line such as
// "+CMS ERROR:" is not among them: a caller that must stop on it passes it as expected text.
inline constexpr std::array<std::string_view, 4> kFinalResultPatterns = {"\nOK\r", "\nERROR\r",
                                                                         "\rOK\r", "\rERROR\r"};

// Watches a growing receive buffer for the expected text (when not empty) or a final result.
// Each call looks only at what arrived since the previous one (plus an overlap for a pattern
// split between pieces), so a long listing that arrives in many pieces is scanned once.
class ResponseScanner {
  public:
    explicit ResponseScanner(std::string_view expected) : expected_(expected) {}

    bool IsComplete(std::string_view buffer);

  private:
    bool Contains(std::string_view buffer, std::string_view pattern) const;

    std::string expected_;
    size_t scanned_ = 0;
};

// A command as the COM log shows it: one that carries a PIN, PUK or new PIN ("AT+CPIN=",
// "AT+CPWD=") ends at its "=".
std::string CommandForLog(std::string_view command);

// A response as the COM log shows it: the values after "+CPIN=" and "+CPWD=" (the device's
// echo of such a command) are dropped up to the end of their line.
std::string MaskSecrets(std::string_view text);

}  // namespace revovu
