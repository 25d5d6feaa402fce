// From a message's arrival in the device's store to the host's received callback: announced
// with "+CMTI:" (the device was asked for it at start), which makes the inbox spooler poll at
// once, against found by the poll at the inbox interval (2 s here; 20 s by default), on a
// device in text mode and one in PDU mode. Messages arrive at random moments of the interval.
// Reported as the median and the longest wait in milliseconds: announced, the wait is the
// poll's own (in text mode the listing ends only once the line has been quiet for "Line
// Quiet", 200 ms, since a message text may hold an "OK" line); polled, it averages half the
// interval on top.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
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
// "Hello from sim" from +491701112223, with its service-centre part.
constexpr const char* kDeliverPdu =
    "0791947101670000040C919471101122320000425010210300800EC8329BFD0699E5EF36689E6E03";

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

void Configure(const std::vector<std::string>& ports) {
    auto component = reg::Key::Create(reg::Root::LocalMachine, kComponentKey);
    component->WriteNumber("Inbox Active", 1);
    component->WriteNumber("Inbox Interval", kInboxInterval);
    std::string names;
    for (const std::string& port : ports) {
        names += port + "|";
        auto key =
            reg::Key::Create(reg::Root::LocalMachine, std::string(kComponentKey) + "\\" + port);
        key->WriteString("Port", port);
        key->WriteNumber("Baud Rate", 115200);
    }
    component->WriteString("Ports", names);
    reg::Key::Create(reg::Root::LocalMachine, kServicesKey)->WriteString("Services", "");
}

// The library is loaded after the registry is named, since it reads it when it is loaded.
struct Library {
    test::TempRegistry registry;
    test::SimProcess textSim;
    test::SimProcess pduSim{{"--no-text-mode"}};
    void* handle = nullptr;

    Library() {
        for (const char* delay : {"DTR Settle", "Disconnect Settle", "Send Settle"}) {
            registry.SetTiming(delay, 0);
        }
        Configure({textSim.port(), pduSim.port()});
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
std::optional<double> OneArrival(test::SimProcess& sim, bool pduMode, bool announce,
                                 std::mt19937& random) {
    std::uniform_int_distribution<int> moment(0, kInboxInterval * 1000 - 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
    Arrivals& arrivals = TheArrivals();
    int before = 0;
    {
        std::lock_guard lock(arrivals.mutex);
        before = arrivals.count;
    }
    const Clock::time_point stored = Clock::now();
    // A device lists a message in the form it was stored in.
    const nlohmann::json message =
        pduMode ? nlohmann::json{{"pdu", kDeliverPdu}}
                : nlohmann::json{{"from", "+491709998887"},
                                 {"text", "Arrival"},
                                 {"timestamp", test::SimProcess::kDefaultTimestamp}};
    if (!sim.Control({{"store", message}, {"notify", announce}}).value("ok", false)) {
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
    const bool pduMode = state.range(1) != 0;
    std::mt19937 random(7);
    std::vector<double> waits;
    for (auto _ : state) {
        std::optional<double> ms =
            OneArrival(pduMode ? library.pduSim : library.textSim, pduMode, announce, random);
        if (!ms) {
            state.SkipWithError("the message never reached the received callback");
            return;
        }
        waits.push_back(*ms);
    }
    std::sort(waits.begin(), waits.end());
    state.counters["median_ms"] = waits[waits.size() / 2];
    state.counters["max_ms"] = waits.back();
    state.SetLabel(std::string(announce ? "announced (+CMTI)" : "polled every 2 s") +
                   (pduMode ? ", PDU mode" : ", text mode"));
}

// The time of an iteration holds its random wait as well; the counters hold the arrivals.
BENCHMARK(BM_ArrivalToCallback)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Iterations(10)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace revovu

BENCHMARK_MAIN();
