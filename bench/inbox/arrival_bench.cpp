// From a message's arrival in the device's store to the host's received callback: announced
// with "+CMTI:" (the device was asked for it at start), which makes the inbox spooler poll at
// once, against found by the poll at the inbox interval (2 s here; 20 s by default). Reported
// as the median and the longest wait in milliseconds; the announced one should stay within a
// few tens of milliseconds, the polled one averages half the interval.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/registry.h"
#include "platform/timing.h"
#include "revovu/revovu.h"
#include "sim_process.h"
#include "temp_registry.h"

namespace revovu {
namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kServicesKey = "Software\\Ostrevan Software Engineering\\Parvela Services";
constexpr uint32_t kInboxInterval = 2;

// What the received callback saw, from the library's callback thread.
struct Arrivals {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
    Clock::time_point last;
};

Arrivals& TheArrivals() {
    static Arrivals arrivals;
    return arrivals;
}

int32_t OnReceived(int32_t, const char*, const char*, PVDATE, const char*, const char*) {
    Arrivals& arrivals = TheArrivals();
    std::lock_guard lock(arrivals.mutex);
    ++arrivals.count;
    arrivals.last = Clock::now();
    arrivals.changed.notify_all();
    return 0;  // taken: deleted from the device
}

void Configure(const std::string& port) {
    auto component = reg::Key::Create(reg::Root::LocalMachine, kComponentKey);
    component->WriteNumber("Inbox Active", 1);
    component->WriteNumber("Inbox Interval", kInboxInterval);
    component->WriteString("Ports", port + "|");
    auto portKey =
        reg::Key::Create(reg::Root::LocalMachine, std::string(kComponentKey) + "\\" + port);
    portKey->WriteString("Port", port);
    portKey->WriteNumber("Baud Rate", 115200);
    auto services = reg::Key::Create(reg::Root::LocalMachine, kServicesKey);
    services->WriteString("Services", "");
}

// The library is loaded after the registry is named, since it reads it when it is loaded.
struct Library {
    test::TempRegistry registry;
    test::SimProcess sim;
    void* handle = nullptr;

    Library() {
        for (const char* delay : {"DTR Settle", "Disconnect Settle", "Send Settle"}) {
            registry.SetTiming(delay, 0);
        }
        Configure(sim.port());
        handle = dlopen(REVOVU_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            std::fprintf(stderr, "%s\n", dlerror());
            std::exit(1);
        }
        int32_t registered = 0;
        reinterpret_cast<decltype(&PVRegisterCallbacks)>(dlsym(handle, "PVRegisterCallbacks"))(
            nullptr, nullptr, OnReceived, &registered);
        reinterpret_cast<decltype(&PVSyncInit)>(dlsym(handle, "PVSyncInit"))(0);
    }
    ~Library() {
        reinterpret_cast<decltype(&PVSyncExit)>(dlsym(handle, "PVSyncExit"))(0);
        dlclose(handle);
    }
};

Library& TheLibrary() {
    static Library library;
    return library;
}

// Stores one message in the sim (announced or not) and waits for the callback; the time it
// took, nothing when it never came.
std::optional<double> OneArrival(Library& library, bool announce) {
    Arrivals& arrivals = TheArrivals();
    int before = 0;
    {
        std::lock_guard lock(arrivals.mutex);
        before = arrivals.count;
    }
    const Clock::time_point stored = Clock::now();
    nlohmann::json message = {{"from", "+491709998887"},
                              {"text", "Arrival"},
                              {"timestamp", test::SimProcess::kDefaultTimestamp}};
    if (!library.sim.Control({{"store", message}, {"notify", announce}}).value("ok", false)) {
        return std::nullopt;
    }
    std::unique_lock lock(arrivals.mutex);
    if (!arrivals.changed.wait_for(lock, std::chrono::seconds(4 * kInboxInterval),
                                   [&] { return arrivals.count > before; })) {
        return std::nullopt;
    }
    return std::chrono::duration<double, std::milli>(arrivals.last - stored).count();
}

void BM_ArrivalToCallback(benchmark::State& state) {
    Library& library = TheLibrary();
    const bool announce = state.range(0) != 0;
    std::vector<double> waits;
    for (auto _ : state) {
        std::optional<double> ms = OneArrival(library, announce);
        if (!ms) {
            state.SkipWithError("the message never reached the received callback");
            return;
        }
        waits.push_back(*ms);
    }
    std::sort(waits.begin(), waits.end());
    state.counters["median_ms"] = waits[waits.size() / 2];
    state.counters["max_ms"] = waits.back();
    state.SetLabel(announce ? "announced (+CMTI)" : "polled every 2 s");
}

BENCHMARK(BM_ArrivalToCallback)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(10)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace revovu

BENCHMARK_MAIN();
