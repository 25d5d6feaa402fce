// A channel on a pseudo-terminal of the test's own, with a COM log in a temporary registry
// directory and the settle delays shortened.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "pty_pair.h"
#include "recording_port.h"
#include "temp_registry.h"

namespace revovu::test {

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::chrono::milliseconds Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

class SerialChannelTest : public ::testing::Test {
  protected:
    SerialChannelTest() {
        registry_.SetTiming("DTR Settle", 0);
        registry_.SetTiming("Disconnect Settle", 0);
        logPath_ = registry_.dir() + "/com.log";
        port_.SetComLogFile(logPath_);
        port_.SetPortName(pty_.slavePath());
    }

    std::string Log() const { return ReadWholeFile(logPath_); }
    // The log line for one step, as the channel writes it (without its time stamp).
    std::string Line(const std::string& operation, const std::string& text) const {
        return LineStart(operation, text) + "\n";
    }
    std::string LineStart(const std::string& operation, const std::string& text) const {
        return " [COM]: " + operation + "(" + port_.GetPortName() + "): " + text;
    }
    void ConnectPort() { ASSERT_EQ(port_.Connect(), 1) << Log(); }

    TempRegistry registry_;
    std::string logPath_;
    PtyPair pty_;
    RecordingPort port_;
};

}  // namespace revovu::test
