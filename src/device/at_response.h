// What ends the wait for an AT response, and how PIN values are kept out of the COM log.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace revovu {

// Final result codes (V.25ter 5.7), each on a line of its own: a CR or LF in front of it and
// the CR of its line after it.
inline constexpr std::array<std::string_view, 2> kFinalResultWords = {"OK", "ERROR"};
// The error result codes of GSM 07.07 9.2 and GSM 07.05 3.2.5, final as well; the line starts
// with the prefix.
inline constexpr std::array<std::string_view, 2> kErrorResultPrefixes = {"+CME ERROR:",
                                                                         "+CMS ERROR:"};

// What the wait for one response looks for besides a final result.
struct ResponseRule {
    // Ends the wait as soon as it occurs, without a final result.
    std::string_view expected;
    // What the device repeats before it answers (the text of a message after the prompt):
    // nothing in it counts, neither as the expected text nor as a final result.
    std::string_view echo;
    // "+CMGL:" records in text mode: the line after a header is message text, and any later
    // line of a record could be too, so a final result after a record counts only once the
    // line has stayed quiet.
    bool textListing = false;
};

enum class ScanResult { Incomplete, Complete, CompleteIfQuiet };

// Watches a growing receive buffer for the end of a response. Each call looks only at what
// arrived since the previous one (plus an overlap for the expected text split between
// pieces), so a long listing that arrives in many pieces is scanned once.
class ResponseScanner {
  public:
    explicit ResponseScanner(const ResponseRule& rule)
        : expected_(rule.expected), echo_(rule.echo), textListing_(rule.textListing) {}

    ScanResult Scan(std::string_view buffer);

  private:
    void Restart();
    bool FindExpected(std::string_view buffer);
    // Walks the complete lines from lineStart_ on; true at a final result that is certain.
    bool ScanLines(std::string_view buffer);
    bool IsFinalLine(std::string_view buffer, size_t start, size_t end) const;

    std::string expected_;
    std::string echo_;
    bool textListing_;

    size_t scannedSize_ = 0;
    size_t start_ = 0;  // past the echo
    bool echoPassed_ = false;
    size_t expectedScanned_ = 0;
    size_t lineStart_ = 0;
    size_t lineSearched_ = 0;    // the line that begins at lineStart_ has no end before this
    bool textLineNext_ = false;  // the previous line was a "+CMGL:" header
    bool recordSeen_ = false;
    bool finalPending_ = false;  // a final result that counts if nothing else follows
    bool complete_ = false;
};

// Where the device's echo of text ends in the response: past the characters of the text, in
// order, with the prompts a device shows between the lines of a message ("\r\n> ") passed
// over. npos while the response is still repeating the text; where the repetition stops, if
// the response leaves the text before its end.
size_t EchoEnd(std::string_view response, std::string_view echo);

// A command as the COM log shows it: one that carries a PIN, PUK or new PIN ("AT+CPIN=",
// "AT+CPWD=") ends at its "=".
std::string CommandForLog(std::string_view command);

// A response as the COM log shows it: the values after "+CPIN=" and "+CPWD=" (the device's
// echo of such a command) are dropped up to the end of their line.
std::string MaskSecrets(std::string_view text);

}  // namespace revovu
