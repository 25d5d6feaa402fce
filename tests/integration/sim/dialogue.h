// Dialogue tables for revovu-sim: what the host writes and the exact bytes the device answers,
// replayed over the pty whole or one byte at a time (devices and hosts split data anywhere).
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "sim_process.h"

namespace revovu::test {

struct Exchange {
    std::string command;
    std::string answer;  // empty: the device must stay silent
};

struct Dialogue {
    std::string name;
    std::vector<std::string> simArgs;
    std::vector<Exchange> exchanges;
    std::vector<nlohmann::json> inbox = {};
};

inline void PrintTo(const Dialogue& d, std::ostream* os) {
    *os << d.name;
}

enum class Pace { Whole, ByteByByte };

// Replays every exchange against a fresh sim; each answer is compared byte for byte.
void Replay(const Dialogue& dialogue, Pace pace);
// The same against a running sim.
void Replay(SimProcess& sim, const std::vector<Exchange>& exchanges, Pace pace);

// Names the parameterised cases after their rows.
struct DialogueName {
    std::string operator()(const testing::TestParamInfo<Dialogue>& info) const {
        return info.param.name;
    }
};

}  // namespace revovu::test
