// What one phase of a fault run came to, and the fixed-width table of every phase.
#pragma once

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace revovu::test {

struct PhaseRow {
    std::string fault;
    std::string phase;
    int queued = 0;
    int sent = 0;
    int failed = 0;
    int unreported = 0;
    std::chrono::milliseconds took{0};  // from queueing to the last outcome, or to giving up
};

void PrintTable(std::ostream& out, const std::vector<PhaseRow>& rows);

}  // namespace revovu::test
