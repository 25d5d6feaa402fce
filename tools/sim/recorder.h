// The --record file: one JSON object a line, flushed at once so a test reads it while the
// device runs.
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace revovu::sim {

class Recorder {
  public:
    // An empty path records nothing. Throws std::runtime_error when the file cannot be opened.
    explicit Recorder(const std::string& path);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void Write(const nlohmann::json& record);

  private:
    std::FILE* file_ = nullptr;
};

}  // namespace revovu::sim
