// The registry peer (peer/registry_peer.cpp) run as a process of its own.
#pragma once

#include <future>
#include <string>
#include <vector>

#include "run_program.h"

namespace revovu::test {

inline ProgramResult RunPeer(std::vector<std::string> args) {
    args.insert(args.begin(), REVOVU_REGISTRY_PEER_FILE);
    return RunProgram(args);
}

// Starts every run at once and gives their results in the same order.
inline std::vector<ProgramResult> RunPeersTogether(
    const std::vector<std::vector<std::string>>& runs) {
    std::vector<std::future<ProgramResult>> started;
    for (const auto& args : runs) {
        started.push_back(std::async(std::launch::async, RunPeer, args));
    }
    std::vector<ProgramResult> results;
    for (auto& run : started) {
        results.push_back(run.get());
    }
    return results;
}

}  // namespace revovu::test
