// A port object on a revovu-sim of the test's own, with a temporary registry, short settle
// delays and a COM log in the registry's directory.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "device/port.h"
#include "sim_process.h"
#include "temp_registry.h"

namespace revovu::test {

class PortOnSim : public ::testing::Test {
  protected:
    explicit PortOnSim(std::vector<std::string> simArgs = {}) : sim_(std::move(simArgs)) {
        registry_.SetTiming("DTR Settle", 0);
        registry_.SetTiming("Disconnect Settle", 0);
        logPath_ = registry_.dir() + "/com.log";
        port_.SetPortName(sim_.port());
        port_.SetComLogFile(logPath_);
    }
    void SetUp() override { ASSERT_EQ(port_.Connect(), 1); }

    // The command lines the sim has received since mark, fenced by a probe: the last one is
    // the probe's "AT", so whatever the operation before sent is in the list.
    std::vector<std::string> CommandsSince(size_t mark) {
        EXPECT_EQ(port_.Probe(), 1);
        std::vector<std::string> all = sim_.Commands();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end()};
    }
    size_t Mark() const { return sim_.Commands().size(); }

    std::string ComLog() const {
        std::ifstream in(logPath_, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TempRegistry registry_;
    SimProcess sim_;
    std::string logPath_;
    CPort port_;
};

}  // namespace revovu::test
