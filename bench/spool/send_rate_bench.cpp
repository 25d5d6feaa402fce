// Messages of one part sent end to end, queue to sent report, through revovu-sim on a line
// paced at 115200 baud: with the short delays the tests use and with the default delays
// (300 ms before the text, 800 ms after the answer). Beside the rate stands the limit the
// line itself sets: each direction carries 11520 bytes a second, so a message cannot go
// faster than that over the larger of the bytes it sends and receives (counted from this
// process's reads and writes, so the few bytes of wake-up descriptors are in it too). The sim
// paces only what it sends.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "counting_spooler.h"
#include "sim_process.h"
#include "temp_registry.h"

namespace revovu {
namespace {

constexpr double kLineBytesPerSecond = 115200 / 10.0;  // 8 data bits, start and stop bit

struct LineBytes {
    int64_t received = 0;
    int64_t sent = 0;
};

// Bytes this process has read and written through system calls so far.
LineBytes CountLineBytes() {
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    LineBytes bytes;
    while (io >> key >> value) {
        if (key == "rchar:") {
            bytes.received = value;
        } else if (key == "wchar:") {
            bytes.sent = value;
        }
    }
    return bytes;
}

void SendOnePartMessages(benchmark::State& state, bool shortDelays) {
    test::TempRegistry registry;
    registry.SetTiming("DTR Settle", 0);
    registry.SetTiming("Disconnect Settle", 0);
    if (shortDelays) {
        for (const char* delay : {"Prompt Delay", "Send Settle", "Resend Pause"}) {
            registry.SetTiming(delay, 0);
        }
    }
    test::SimProcess sim({"--baud", "115200"});
    CountingSpooler spooler;
    if (!spooler.StartOnPort(sim.port())) {
        state.SkipWithError("the sim's port did not come up");
        return;
    }

    COutboxEntry entry;
    entry.destination = "+4917099";
    entry.portName = sim.port();
    entry.text = "One part of a message, as a host would send it.";
    entry.messageId = 1;  // given: no registry write in the measured loop
    int64_t messages = 0;
    const LineBytes before = CountLineBytes();
    for (auto _ : state) {
        spooler.outbox().Queue(&entry);
        if (!spooler.WaitForReports(++messages)) {
            state.SkipWithError("no outcome within 30 s");
            return;
        }
    }
    const LineBytes after = CountLineBytes();
    const double received =
        static_cast<double>(after.received - before.received) / static_cast<double>(messages);
    const double sent =
        static_cast<double>(after.sent - before.sent) / static_cast<double>(messages);
    if (spooler.sent() != messages) {
        state.SkipWithError("a message was not sent");
    }
    state.counters["msgs_per_s"] =
        benchmark::Counter(static_cast<double>(messages), benchmark::Counter::kIsRate);
    state.counters["bytes_out_per_msg"] = sent;
    state.counters["bytes_in_per_msg"] = received;
    state.counters["line_limit_msgs_per_s"] = kLineBytesPerSecond / std::max(sent, received);
}

void BM_SendShortDelays(benchmark::State& state) {
    SendOnePartMessages(state, true);
}
void BM_SendDefaultDelays(benchmark::State& state) {
    SendOnePartMessages(state, false);
}

BENCHMARK(BM_SendShortDelays)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SendDefaultDelays)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

}  // namespace
}  // namespace revovu
