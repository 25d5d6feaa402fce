#include "device/com_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>

#include "platform/utf8.h"

namespace revovu {
namespace {

std::string LocalTimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    size_t length = std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &local);
    return std::string(text, length);
}

// The log is UTF-8 text. Traffic is logged as it is, but a byte that is no part of a UTF-8
// character (a device speaking another character set, a character cut between two reads) is
// written as \xNN.
std::string AsUtf8Text(std::string_view text) {
    if (IsValidUtf8(text)) {
        return std::string(text);
    }
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    while (!text.empty()) {
        const Utf8Char c = DecodeUtf8(text);
        for (unsigned char byte : text.substr(0, c.length)) {
            if (c.codePoint != kInvalidUtf8) {
                out += static_cast<char>(byte);
            } else {
                out += {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0x0F]};
            }
        }
        text.remove_prefix(c.length);
    }
    return out;
}

}  // namespace

void ComLog::SetFileName(std::string fileName) {
    std::lock_guard lock(mutex_);
    fileName_ = std::move(fileName);
}

std::string ComLog::FileName() const {
    std::lock_guard lock(mutex_);
    return fileName_;
}

bool ComLog::Append(std::string_view text) {
    std::lock_guard lock(mutex_);
    if (fileName_.empty() || text.empty()) {
        return false;
    }
    // The log holds message texts and numbers: readable by its owner only.
    int fd = open(fileName_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    // One write per line, so lines of ports sharing a file never interleave.
    std::string line = LocalTimeStamp() + " [COM]: " + AsUtf8Text(text);
    [[maybe_unused]] ssize_t ignored = write(fd, line.data(), line.size());
    close(fd);
    return true;
}

}  // namespace revovu
