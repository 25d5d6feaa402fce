// PVMessageSend calls per second from 1 and from 8 host threads, each call handing out a new
// identifier (so "Outbox Index" is written every time), with the outbox spooler stopped so
// nothing is sent. Target: at least 20 000 calls per second in total.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/registry.h"
#include "platform/timing.h"
#include "revovu/revovu.h"
#include "temp_registry.h"

namespace revovu {
namespace {

using SendFunction = decltype(&PVMessageSend);
using SyncFunction = decltype(&PVSyncInit);
using DeleteFunction = decltype(&PVMessageDelete);

constexpr const char* kServicesKey = "Software\\Ostrevan Software Engineering\\Parvela Services";

// A service without a port that answers: the start finds no device and leaves the spoolers
// stopped, which is what the benchmark wants.
void Configure() {
    auto services = reg::Key::Create(reg::Root::LocalMachine, kServicesKey);
    auto bench = reg::Key::Create(reg::Root::LocalMachine, std::string(kServicesKey) + "\\Bench");
    bench->WriteNumber("Component Type", 1);
    bench->WriteString("Name", "Bench");
    bench->WriteString("Port", "bench-port");
    services->WriteString("Services", "Bench|");
    services->WriteString("Default Service", "Bench");
}

// The library is loaded after the registry is named, since it reads it when it is loaded.
struct Library {
    test::TempRegistry registry;
    void* handle = nullptr;
    SendFunction send = nullptr;
    DeleteFunction remove = nullptr;
    SyncFunction exit = nullptr;

    Library() {
        Configure();
        handle = dlopen(REVOVU_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            std::fprintf(stderr, "%s\n", dlerror());
            std::exit(1);
        }
        send = reinterpret_cast<SendFunction>(dlsym(handle, "PVMessageSend"));
        remove = reinterpret_cast<DeleteFunction>(dlsym(handle, "PVMessageDelete"));
        exit = reinterpret_cast<SyncFunction>(dlsym(handle, "PVSyncExit"));
        reinterpret_cast<SyncFunction>(dlsym(handle, "PVSyncInit"))(0);
    }
    ~Library() {
        exit(0);
        dlclose(handle);
    }
};

Library& TheLibrary() {
    static Library library;
    return library;
}

void BM_MessageSendNewIdentifier(benchmark::State& state) {
    Library& library = TheLibrary();
    for (auto _ : state) {
        int32_t id = 0;
        const int32_t status =
            library.send(&id, "", "", "+4917012345", "", 0.0, 0, "Hello from the benchmark");
        if (status != REVOVU_OK) {
            state.SkipWithError("PVMessageSend refused the message");
            break;
        }
        benchmark::DoNotOptimize(id);
    }
    state.SetItemsProcessed(state.iterations());
}

// The waiting entries would pile up from one run to the next.
void EmptyTheOutbox(const benchmark::State&) {
    int32_t count = 0;
    TheLibrary().remove(-1, &count, "");
}

BENCHMARK(BM_MessageSendNewIdentifier)
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime()
    ->Teardown(EmptyTheOutbox);

}  // namespace
}  // namespace revovu

BENCHMARK_MAIN();
