// A channel on a pseudo-terminal of the test's own, with a COM log in a temporary registry
// directory and the settle delays shortened.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "channel_support.h"
#include "pty_pair.h"
#include "recording_port.h"

namespace revovu::test {

class SerialChannelTest : public ::testing::Test {
  protected:
    SerialChannelTest() { logPath_ = PrepareChannel(registry_, port_, pty_.slavePath()); }

    std::string Log() const { return ReadWholeFile(logPath_); }
    // The log line for one step, as the channel writes it (without its time stamp).
    std::string Line(const std::string& operation, const std::string& text) const {
        return LogLine(port_, operation, text);
    }
    std::string LineStart(const std::string& operation, const std::string& text) const {
        return LogLineStart(port_, operation, text);
    }
    void ConnectPort() { ASSERT_EQ(port_.Connect(), 1) << Log(); }

    TempRegistry registry_;
    std::string logPath_;
    PtyPair pty_;
    RecordingPort port_;
};

}  // namespace revovu::test
