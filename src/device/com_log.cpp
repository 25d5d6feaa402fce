#include "device/com_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>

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
    std::string line = LocalTimeStamp() + " [COM]: " + std::string(text);
    [[maybe_unused]] ssize_t ignored = write(fd, line.data(), line.size());
    close(fd);
    return true;
}

}  // namespace revovu
