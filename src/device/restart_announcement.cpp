#include "device/restart_announcement.h"

#include <cctype>

#include "device/at_parse.h"

namespace revovu {
namespace {

struct Announcement {
    std::string_view head;       // the line, or its prefix up to the colon
    std::string_view value;      // after the colon, blanks and quotes aside; empty for none
    std::string_view answering;  // the command whose answer has the same line, if any
};

constexpr Announcement kAnnouncements[] = {
    {"RDY", {}, {}},
    {"+CFUN:", "1", "AT+CFUN"},
    {"+CPIN:", "READY", "AT+CPIN"},
    {"+CPIN:", "SIM PIN", "AT+CPIN"},
    {"SMS Ready", {}, {}},
    {"Call Ready", {}, {}},
    {"^SYSSTART", {}, {}},
};

// Commands whose answer carries message texts, which may read like anything.
constexpr std::string_view kListingCommands[] = {"AT+CMGL", "AT+CMGR"};

constexpr std::string_view kPushedMessageHeader = "+CMT:";
// "+CDS: <length>" is followed by the report's PDU; its text form stands on one line.
constexpr std::string_view kPushedReportHeader = "+CDS:";
constexpr size_t kLongestAnnouncement = 32;

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string_view Unquoted(std::string_view value) {
    value = at::Trim(value);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

bool Matches(const Announcement& announcement, std::string_view line) {
    if (announcement.value.empty()) {
        return line == announcement.head;
    }
    return line.starts_with(announcement.head) &&
           Unquoted(line.substr(announcement.head.size())) == announcement.value;
}

bool AnnouncesStart(std::string_view line, std::string_view command) {
    for (std::string_view listing : kListingCommands) {
        if (SameLetters(command, listing)) {
            return false;
        }
    }
    for (const Announcement& announcement : kAnnouncements) {
        if (Matches(announcement, line)) {
            return announcement.answering.empty() || !SameLetters(command, announcement.answering);
        }
    }
    return false;
}

}  // namespace

bool CRestartAnnouncements::Take(std::string_view command, std::string_view bytes) {
    bool announced = false;
    for (char c : bytes) {
        if (c == '\r' || c == '\n') {
            announced = TakeLine(command) || announced;
        } else if (line_.size() < kLongestAnnouncement) {
            line_ += c;
        } else {
            lineCut_ = true;
        }
    }
    return announced;
}

// A line cut short is no announcement, but may still be the header of a pushed message.
bool CRestartAnnouncements::TakeLine(std::string_view command) {
    const std::string line = std::string(at::Trim(line_));
    const bool cut = lineCut_;
    line_.clear();
    lineCut_ = false;
    if (line.empty()) {
        return false;
    }
    if (messageTextNext_) {
        messageTextNext_ = false;
        return false;
    }
    if (line.starts_with(kPushedMessageHeader)) {
        messageTextNext_ = true;
        return false;
    }
    if (line.starts_with(kPushedReportHeader)) {
        const std::string_view length =
            at::Trim(std::string_view(line).substr(kPushedReportHeader.size()));
        messageTextNext_ = !length.empty() && at::LeadingDigits(length).size() == length.size();
        return false;
    }
    return !cut && AnnouncesStart(line, command);
}

}  // namespace revovu
