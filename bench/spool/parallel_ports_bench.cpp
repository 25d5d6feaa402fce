// Messages per second against the number of ports, with and without parallel ports: 48
// one-part messages alternating over 1, 2, 4 or 8 revovu-sims, each answering every command
// after 100 ms, timed from the first queueing to the last report. With one lock the ports
// take turns and the rate stays that of one port; with parallel ports it grows with them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "counting_spooler.h"
#include "sim_process.h"
#include "temp_registry.h"

namespace revovu {
namespace {

constexpr int kMessages = 48;
constexpr const char* kAnswerDelayMs = "100";

void BM_SendOverPorts(benchmark::State& state) {
    const int portCount = static_cast<int>(state.range(0));
    const bool parallel = state.range(1) != 0;
    test::TempRegistry registry;
    for (const char* delay :
         {"DTR Settle", "Disconnect Settle", "Prompt Delay", "Send Settle", "Resend Pause"}) {
        registry.SetTiming(delay, 0);
    }
    std::vector<std::unique_ptr<test::SimProcess>> sims;
    std::vector<std::string> names;
    for (int i = 0; i < portCount; ++i) {
        sims.push_back(std::make_unique<test::SimProcess>(
            std::vector<std::string>{"--delay", kAnswerDelayMs}));
        names.push_back(sims.back()->port());
    }
    CountingSpooler spooler;
    spooler.ports().SetParallel(parallel);
    if (!spooler.StartOnPorts(names)) {
        state.SkipWithError("a sim's port did not come up");
        return;
    }

    COutboxEntry entry;
    entry.destination = "+4917099";
    entry.text = "One part of a message, as a host would send it.";
    entry.messageId = 1;  // given: no registry write in the measured loop
    int64_t reported = 0;
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i) {
            entry.portName = names[static_cast<size_t>(i % portCount)];
            spooler.outbox().Queue(&entry);
        }
        reported += kMessages;
        if (!spooler.WaitForReports(reported)) {
            state.SkipWithError("no outcome within 30 s");
            return;
        }
    }
    if (spooler.sent() != reported) {
        state.SkipWithError("a message was not sent");
    }
    state.counters["msgs_per_s"] =
        benchmark::Counter(static_cast<double>(reported), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SendOverPorts)
    ->ArgNames({"ports", "parallel"})
    ->ArgsProduct({{1, 2, 4, 8}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace revovu
