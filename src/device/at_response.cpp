#include "device/at_response.h"

#include <algorithm>

#include "device/text_status_report.h"

namespace revovu {
namespace {

// Matched without regard to case: AT commands are case-insensitive and a device echoes what
// it was sent.
constexpr std::array<std::string_view, 2> kSecretCommands = {"+CPIN=", "+CPWD="};
constexpr std::string_view kCommandPrefix = "AT";

constexpr std::string_view kLineEnds = "\r\n";
// What a device shows between the lines of a message it is given: "\r\n> ".
constexpr std::string_view kPromptCharacters = "\r\n> ";
constexpr std::string_view kListHeader = "+CMGL:";

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Upper(x) == Upper(y); });
}

size_t FindNoCase(std::string_view text, std::string_view needle, size_t from) {
    for (size_t at = from; at + needle.size() <= text.size(); ++at) {
        if (EqualNoCase(text.substr(at, needle.size()), needle)) {
            return at;
        }
    }
    return std::string_view::npos;
}

// The position just after the first secret-carrying "=" at or after from, or npos.
size_t FindSecretStart(std::string_view text, size_t from) {
    size_t first = std::string_view::npos;
    for (std::string_view command : kSecretCommands) {
        size_t at = FindNoCase(text, command, from);
        if (at != std::string_view::npos) {
            first = std::min(first, at + command.size());
        }
    }
    return first;
}

}  // namespace

void ResponseScanner::Restart() {
    start_ = 0;
    echoPassed_ = false;
    expectedScanned_ = 0;
    lineStart_ = 0;
    lineSearched_ = 0;
    textLineNext_ = false;
    recordSeen_ = false;
    finalPending_ = false;
    complete_ = false;
}

ScanResult ResponseScanner::Scan(std::string_view buffer) {
    if (buffer.size() < scannedSize_) {
        Restart();  // emptied meanwhile: start over
    }
    scannedSize_ = buffer.size();
    if (!echoPassed_) {
        size_t echoEnd = EchoEnd(buffer, echo_);
        if (echoEnd == std::string_view::npos) {
            return ScanResult::Incomplete;
        }
        echoPassed_ = true;
        start_ = lineStart_ = expectedScanned_ = echoEnd;
    }
    complete_ = complete_ || FindExpected(buffer) || ScanLines(buffer);
    if (complete_) {
        return ScanResult::Complete;
    }
    return finalPending_ ? ScanResult::CompleteIfQuiet : ScanResult::Incomplete;
}

bool ResponseScanner::FindExpected(std::string_view buffer) {
    if (expected_.empty()) {
        return false;
    }
    size_t overlap = expected_.size() - 1;
    size_t from = expectedScanned_ >= start_ + overlap ? expectedScanned_ - overlap : start_;
    expectedScanned_ = buffer.size();
    return buffer.find(expected_, from) != std::string_view::npos;
}

bool ResponseScanner::ScanLines(std::string_view buffer) {
    while (true) {
        if (textLineNext_) {
            // Past the LF of the header's line end, the text runs to its CR, whatever it says.
            size_t textStart = lineStart_;
            if (textStart < buffer.size() && buffer[textStart] == '\n') {
                ++textStart;
            }
            size_t textEnd = buffer.find('\r', std::max(textStart, lineSearched_));
            if (textEnd == std::string_view::npos) {
                lineSearched_ = buffer.size();
                break;
            }
            textLineNext_ = false;
            lineStart_ = textEnd + 1;
            continue;
        }
        size_t end = buffer.find_first_of(kLineEnds, std::max(lineStart_, lineSearched_));
        if (end == std::string_view::npos) {
            lineSearched_ = buffer.size();
            break;
        }
        std::string_view line = buffer.substr(lineStart_, end - lineStart_);
        if (!line.empty()) {
            finalPending_ = false;  // something followed it: it was text
            if (textListing_ && line.starts_with(kListHeader)) {
                // A status report's record has no text line.
                textLineNext_ = !at::IsListedTextStatusReport(line.substr(kListHeader.size()));
                recordSeen_ = true;
            } else if (buffer[end] == '\r' && IsFinalLine(buffer, lineStart_, end)) {
                if (!textListing_ || !recordSeen_) {
                    return true;
                }
                finalPending_ = true;
            }
        }
        lineStart_ = end + 1;
    }
    // A line still arriving after a final result shows it was text.
    if (buffer.find_first_not_of(kLineEnds, lineStart_) != std::string_view::npos) {
        finalPending_ = false;
    }
    return false;
}

// A final result stands on a line of its own: a line end before it, its CR after it.
bool ResponseScanner::IsFinalLine(std::string_view buffer, size_t start, size_t end) const {
    if (start == 0 || kLineEnds.find(buffer[start - 1]) == std::string_view::npos) {
        return false;
    }
    std::string_view line = buffer.substr(start, end - start);
    return std::any_of(kFinalResultWords.begin(), kFinalResultWords.end(),
                       [&](std::string_view word) { return line == word; }) ||
           std::any_of(kErrorResultPrefixes.begin(), kErrorResultPrefixes.end(),
                       [&](std::string_view prefix) { return line.starts_with(prefix); });
}

size_t EchoEnd(std::string_view response, std::string_view echo) {
    size_t matched = 0;  // just past the last character repeated
    size_t at = 0;
    for (char expected : echo) {
        while (at < response.size() && response[at] != expected &&
               kPromptCharacters.find(response[at]) != std::string_view::npos) {
            ++at;
        }
        if (at == response.size()) {
            return std::string_view::npos;  // more of the echo is on its way
        }
        if (response[at] != expected) {
            return matched;
        }
        matched = ++at;
    }
    return matched;
}

std::string CommandForLog(std::string_view command) {
    if (EqualNoCase(command.substr(0, kCommandPrefix.size()), kCommandPrefix)) {
        std::string_view rest = command.substr(kCommandPrefix.size());
        for (std::string_view secret : kSecretCommands) {
            if (EqualNoCase(rest.substr(0, secret.size()), secret)) {
                return std::string(command.substr(0, kCommandPrefix.size() + secret.size()));
            }
        }
    }
    return MaskSecrets(command);
}

std::string MaskSecrets(std::string_view text) {
    std::string masked;
    size_t pos = 0;
    for (size_t secret = FindSecretStart(text, pos); secret != std::string_view::npos;
         secret = FindSecretStart(text, pos)) {
        masked.append(text.substr(pos, secret - pos));
        pos = std::min(text.find_first_of("\r\n", secret), text.size());
    }
    masked.append(text.substr(pos));
    return masked;
}

}  // namespace revovu
