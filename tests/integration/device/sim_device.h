// A CGsmDevice connected to a revovu-sim of the test's own over its pseudo-terminal.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../../unit/device/hooked_device.h"
#include "sim_process.h"

namespace revovu::test {

class SimDeviceTest : public ::testing::Test {
  protected:
    SimDeviceTest() { UseShortTimings(registry_); }

    // A fresh sim each time; the device leaves the one before.
    void Start(std::vector<std::string> args = {}, std::vector<nlohmann::json> inbox = {}) {
        device_.Disconnect();
        sim_ = std::make_unique<SimProcess>(std::move(args), std::move(inbox));
        device_.SetPortName(sim_->port());
        device_.SetOwnNumber("+491709999999");
        ASSERT_EQ(device_.Connect(), 1);
    }

    // The command lines the sim recorded after the first skip of them.
    std::vector<std::string> CommandsAfter(size_t skip) const {
        std::vector<std::string> commands = sim_->Commands();
        commands.erase(commands.begin(), commands.begin() + static_cast<std::ptrdiff_t>(
                                                                std::min(skip, commands.size())));
        return commands;
    }
    bool AnyCommandStartsWith(const std::string& start) const {
        auto commands = sim_->Commands();
        return std::any_of(commands.begin(), commands.end(),
                           [&](const std::string& c) { return c.starts_with(start); });
    }

    TempRegistry registry_;
    std::unique_ptr<SimProcess> sim_;
    HookedDevice device_;
};

}  // namespace revovu::test
