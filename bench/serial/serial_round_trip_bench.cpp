// Round trip of "AT\r" to revovu-sim answering at once: through CSerialPort (reader thread,
// receive buffer, final-result search) and, for comparison, a plain read/write client on the
// same pseudo-terminal. The channel should add less than 0.2 ms at the median.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "device/serial_port.h"
#include "raw_line.h"
#include "sim_process.h"
#include "temp_registry.h"

namespace revovu {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kAnswer = "AT\r\r\nOK\r\n";

// One device for every benchmark; the settle delays of the channel are shortened.
struct Bench {
    test::TempRegistry registry;
    test::SimProcess sim;
    Bench() {
        registry.SetTiming("DTR Settle", 0);
        registry.SetTiming("Disconnect Settle", 0);
    }
};

Bench& Shared() {
    static Bench bench;
    return bench;
}

// Times each round trip and reports the median and the 99th percentile in microseconds.
template <typename RoundTrip>
void Measure(benchmark::State& state, RoundTrip roundTrip) {
    std::vector<double> micros;
    for (auto _ : state) {
        auto start = Clock::now();
        bool answered = roundTrip();
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (!answered) {
            state.SkipWithError("no OK from the device");
            return;
        }
    }
    if (micros.empty()) {
        return;
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void BM_ChannelRoundTrip(benchmark::State& state) {
    CSerialPort port;
    port.SetPortName(Shared().sim.port());
    if (!port.Connect()) {
        state.SkipWithError("cannot connect to revovu-sim");
        return;
    }
    Measure(state, [&] {
        port.Write("AT\r");
        return port.Read(5000, "") == kAnswer;
    });
    port.Disconnect();
}
BENCHMARK(BM_ChannelRoundTrip)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_RawRoundTrip(benchmark::State& state) {
    test::RawLine line(Shared().sim.port());
    Measure(state, [&] {
        line.Write("AT\r");
        return line.ReadUntil(kAnswer, std::chrono::seconds(5)) == kAnswer;
    });
}
BENCHMARK(BM_RawRoundTrip)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace revovu

BENCHMARK_MAIN();
