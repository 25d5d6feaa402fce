// Spoolers on revovu-sim: a temporary registry with short device delays, a recording spooler
// on a clock the test moves, and sims started as a test needs them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "manual_clock.h"
#include "recording_spooler.h"
#include "sim_process.h"
#include "temp_registry.h"

namespace revovu::test {

// An 8-bit SMS-DELIVER of the bytes "Hello" from +491701112223, with the service centre
// +491710760000 in front.
inline const std::string kEightBitDeliver =
    "0791947101670000"
    "040C919471101122320004425010210300800548656C6C6F";

class SpoolOnSim : public ::testing::Test {
  protected:
    SpoolOnSim() {
        for (const char* delay :
             {"DTR Settle", "Disconnect Settle", "Prompt Delay", "Send Settle", "Resend Pause"}) {
            registry_.SetTiming(delay, 0);
        }
    }

    // A sim whose port is added (probed) and brought up; its state afterwards.
    SimProcess& AddSim(std::vector<std::string> args = {}, std::vector<nlohmann::json> inbox = {}) {
        sims_.push_back(std::make_unique<SimProcess>(std::move(args), std::move(inbox)));
        SimProcess& sim = *sims_.back();
        EXPECT_EQ(ports().AddPort(sim.port(), true, false, false), 1);
        EXPECT_EQ(ports().Reinitialize(sim.port(), true), 1);
        return sim;
    }
    CPortList& ports() { return spooler_.ports(); }
    void SetState(const std::string& port, int32_t state) {
        ports().RunOnPort(port, 0, [&](CPort& p) {
            p.SetState(state);
            return 0;
        });
    }
    static size_t CountOf(const std::vector<std::string>& commands, const std::string& prefix) {
        return std::count_if(commands.begin(), commands.end(), [&](const std::string& command) {
            return command.rfind(prefix, 0) == 0;
        });
    }

    TempRegistry registry_;
    std::vector<std::unique_ptr<SimProcess>> sims_;  // outlive the ports on them
    ManualClock clock_;
    RecordingSpooler spooler_{clock_};
};

}  // namespace revovu::test
