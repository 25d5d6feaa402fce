// One pass over an outbox whose entries are all waiting for a later send time: the spooler
// makes such a pass at every wake-up, so it must stay linear and cheap (a few milliseconds
// for 100 000 entries).
#include <benchmark/benchmark.h>

#include "spool/outbox_entry.h"
#include "spool/spooler_base.h"
#include "temp_registry.h"

namespace revovu {
namespace {

void BM_PassOverWaitingEntries(benchmark::State& state) {
    test::TempRegistry registry;
    CSpoolerBase spooler;
    COutboxEntry entry;
    entry.messageId = 1;  // given: the counter and the registry stay out of it
    entry.text = "not yet";
    entry.sendTime = OleDate::FromValue(OleDate::Now().value() + 1.0);  // tomorrow
    for (int64_t i = 0; i < state.range(0); ++i) {
        spooler.outbox().Queue(&entry);
    }
    for (auto _ : state) {
        spooler.outbox().Pass();
    }
    if (spooler.outbox().WaitingCount() != state.range(0)) {
        state.SkipWithError("an entry left the queue");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PassOverWaitingEntries)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Queueing with the spooler running while every entry is due tomorrow: an entry due no
// earlier than the one the spooler waits for needs no pass, so the rate stays the same
// however many wait.
void BM_QueueWhileEntriesWaitForTomorrow(benchmark::State& state) {
    test::TempRegistry registry;
    CSpoolerBase spooler;
    spooler.outbox().CreateThread();
    spooler.outbox().Start();
    COutboxEntry entry;
    entry.messageId = 1;  // given: the counter and the registry stay out of it
    entry.text = "tomorrow";
    entry.sendTime = OleDate::FromValue(OleDate::Now().value() + 1.0);
    for (auto _ : state) {
        for (int64_t i = 0; i < state.range(0); ++i) {
            spooler.outbox().Queue(&entry);
        }
        state.PauseTiming();
        spooler.outbox().DeleteWaiting(-1, "");
        state.ResumeTiming();
    }
    spooler.outbox().EndThread();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QueueWhileEntriesWaitForTomorrow)
    ->RangeMultiplier(4)
    ->Range(2500, 40000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace revovu
