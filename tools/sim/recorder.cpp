/*
 * Appends JSON records to a file. An empty path leaves file_ null, which turns Write into a no-op
 * and gives the destructor nothing to close.
 */
#include "recorder.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace revovu::sim {

Recorder::Recorder(const std::string& path) {
    if (path.empty()) {
        return;
    }
    file_ = std::fopen(path.c_str(), "a");
    if (file_ == nullptr) {
        throw std::runtime_error("cannot open record file " + path + ": " + std::strerror(errno));
    }
}

Recorder::~Recorder() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void Recorder::Write(const nlohmann::json& record) {
    if (file_ == nullptr) {
        return;
    }
    // Indent -1 keeps the record on one line, and the replace handler substitutes invalid UTF-8
    // where dump would otherwise throw.
    std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
}

}  // namespace revovu::sim
