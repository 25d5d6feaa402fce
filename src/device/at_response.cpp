#include "device/at_response.h"

#include <algorithm>

namespace revovu {
namespace {

// Matched without regard to case: AT commands are case-insensitive and a device echoes what
// it was sent.
constexpr std::array<std::string_view, 2> kSecretCommands = {"+CPIN=", "+CPWD="};
constexpr std::string_view kCommandPrefix = "AT";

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

bool ResponseScanner::IsComplete(std::string_view buffer) {
    if (buffer.size() < scanned_) {
        scanned_ = 0;  // emptied meanwhile: start over
    }
    bool complete =
        (!expected_.empty() && Contains(buffer, expected_)) ||
        std::any_of(kFinalResultPatterns.begin(), kFinalResultPatterns.end(),
                    [&](std::string_view pattern) { return Contains(buffer, pattern); });
    scanned_ = buffer.size();
    return complete;
}

bool ResponseScanner::Contains(std::string_view buffer, std::string_view pattern) const {
    size_t overlap = pattern.size() - 1;
    size_t from = scanned_ > overlap ? scanned_ - overlap : 0;
    return buffer.find(pattern, from) != std::string_view::npos;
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
