// Queueing while the outbox sends: the calls per second of the queue step of PVMessageSend
// (the entry's own number, the queued report, waking the spooler) made while a message of
// three parts is being sent through revovu-sim with the default delays, which holds the port
// for more than three seconds. Queueing needs no device, so no call may wait for the send:
// the slowest call takes a millisecond or so at most, never the seconds of the send.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "counting_spooler.h"
#include "sim_process.h"
#include "temp_registry.h"

namespace revovu {
namespace {

bool AwaitSubmission(const test::SimProcess& sim) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        const auto commands = sim.Commands();
        if (std::any_of(commands.begin(), commands.end(), [](const std::string& command) {
                return command.starts_with("AT+CMGS");
            })) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void BM_QueueWhileTheOutboxSends(benchmark::State& state) {
    test::TempRegistry registry;
    registry.SetTiming("DTR Settle", 0);
    registry.SetTiming("Disconnect Settle", 0);
    test::SimProcess sim;
    CountingSpooler spooler;
    if (!spooler.StartOnPort(sim.port())) {
        state.SkipWithError("the sim's port did not come up");
        return;
    }
    COutboxEntry sending;
    sending.destination = "+4917099";
    sending.portName = sim.port();
    sending.splitting = 1;
    sending.text = std::string(400, 'x');  // three parts
    sending.messageId = 1;
    spooler.outbox().Queue(&sending);
    if (!AwaitSubmission(sim)) {
        state.SkipWithError("the send did not start");
        return;
    }

    COutboxEntry waiting = sending;
    waiting.text = "queued while the outbox sends";
    waiting.messageId = 2;  // given: no registry write in the measured loop
    waiting.sendTime = OleDate::FromValue(OleDate::Now().value() + 1.0);  // not sent here
    std::chrono::steady_clock::duration slowest{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        spooler.outbox().Queue(&waiting);
        slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
    }
    const double slowestMs = std::chrono::duration<double, std::milli>(slowest).count();
    spooler.outbox().DeleteWaiting(-1, "");
    if (spooler.reported() != 0) {
        const std::string error = "the send ended before the queueing did (slowest call " +
                                  std::to_string(slowestMs) + " ms): queueing waited for it";
        state.SkipWithError(error.c_str());
        return;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["slowest_call_ms"] = slowestMs;
}

BENCHMARK(BM_QueueWhileTheOutboxSends)->Iterations(20000)->UseRealTime();

}  // namespace
}  // namespace revovu
