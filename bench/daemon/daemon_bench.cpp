// revovu daemon through D-Bus, on a private bus, against revovu-sim:
// - queued per second: eight clients, each with up to 64 MessageSend calls in flight, every
//   message committed to the store before its reply (target: at least 5 000 a second). The
//   outbox spooler is stopped for it (SpoolerStop on the bus), as for the library's own
//   queueing benchmark: its pass over every waiting entry at each wake-up would be measured
//   instead, and the device stays out of it;
// - latency: from the request that makes the sim push a message ("+CMT:") to the daemon's
//   MessageIncoming signal at a subscriber, the message stored on the way.
#include <signal.h>
#include <stdlib.h>
#include <systemd/sd-bus.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bus_names.h"
#include "child_process.h"
#include "dbus_daemon.h"
#include "run_program.h"
#include "sim_process.h"
#include "temp_registry.h"

namespace revovu {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kClients = 8;
// Calls one client may have unanswered at a time, so the eight clients together keep up to 8 * 64
// = 512 waiting at the daemon.
constexpr int kInFlight = 64;
constexpr int kMessagesPerClient = 5000;
constexpr int kPushes = 200;

// Each caller gets a connection of its own, to be released with sd_bus_flush_close_unref. The
// address and the bus-client flag have to be set before sd_bus_start, which then registers with
// the bus.
sd_bus* Connect(const std::string& address) {
    sd_bus* bus = nullptr;
    sd_bus_new(&bus);
    sd_bus_set_address(bus, address.c_str());
    sd_bus_set_bus_client(bus, 1);
    if (sd_bus_start(bus) < 0) {
        std::fprintf(stderr, "cannot connect to %s\n", address.c_str());
        std::exit(1);
    }
    return bus;
}

// Needs no lock: OnReply changes it only from within sd_bus_process, on the thread that runs
// RunClient.
struct ClientState {
    int inFlight = 0;
    int acknowledged = 0;
    int refused = 0;
};

// Every answer lowers inFlight and raises exactly one of the two totals, which is what lets
// RunClient's loop end. An error reply, a reply of another shape and a nonzero status all count as
// refused; sd-bus reports a call that timed out as an error reply too.
int OnReply(sd_bus_message* reply, void* userdata, sd_bus_error*) {
    auto* state = static_cast<ClientState*>(userdata);
    int32_t status = -1, id = 0;
    --state->inFlight;
    if (sd_bus_message_is_method_error(reply, nullptr) ||
        sd_bus_message_read(reply, "ii", &status, &id) < 0 || status != 0) {
        ++state->refused;
    } else {
        ++state->acknowledged;
    }
    return 0;
}

// One client: keeps kInFlight calls going until all its messages are answered.
ClientState RunClient(const std::string& address, int number, double sendTime) {
    sd_bus* bus = Connect(address);
    ClientState state;
    int sent = 0;
    // Counts answers, not sends: the pending calls hold a pointer to the local state, so the
    // function must not return before the last reply.
    while (state.acknowledged + state.refused < kMessagesPerClient) {
        while (sent < kMessagesPerClient && state.inFlight < kInFlight) {
            const std::string text = "bench " + std::to_string(number) + "-" + std::to_string(sent);
            // The arguments are variadic and not converted, so their types must match "ssssdisi"
            // exactly; sendTime has to be a double for the "d".
            sd_bus_call_method_async(bus, nullptr, daemon::kBusName, daemon::kObjectPath,
                                     daemon::kComponentInterface, "MessageSend", OnReply, &state,
                                     "ssssdisi", "", "", "+4917012345", "", sendTime, 0,
                                     text.c_str(), 0);
            ++sent;
            ++state.inFlight;
        }
        // Waits only when nothing was left to process, since messages already read into the
        // connection would not wake the wait.
        if (sd_bus_process(bus, nullptr) == 0) {
            sd_bus_wait(bus, UINT64_MAX);
        }
    }
    sd_bus_flush_close_unref(bus);
    return state;
}

// SpoolerStop for the outbox, through the bus.
bool StopOutbox(const std::string& address) {
    sd_bus* bus = Connect(address);
    sd_bus_message* reply = nullptr;
    // A status of -1 stays in place when the call fails or the reply cannot be read, so both end
    // in false.
    int32_t status = -1, spoolers = 0;
    if (sd_bus_call_method(bus, daemon::kBusName, daemon::kObjectPath, daemon::kComponentInterface,
                           "SpoolerStop", nullptr, &reply, "i", 2) >= 0) {
        sd_bus_message_read(reply, "ii", &status, &spoolers);
    }
    sd_bus_message_unref(reply);
    sd_bus_flush_close_unref(bus);
    return status == 0;
}

void MeasureQueueing(const std::string& address) {
    if (!StopOutbox(address)) {
        std::fprintf(stderr, "the outbox spooler could not be stopped\n");
        std::exit(1);
    }
    const double now = 0;
    // Sized before the threads start, so each one writes its own element and nothing is
    // reallocated; the totals are read only after the joins.
    std::vector<ClientState> states(kClients);
    std::vector<std::thread> clients;
    const auto start = Clock::now();
    for (int c = 0; c < kClients; ++c) {
        // The client number is captured by value because the loop changes c while the threads run.
        clients.emplace_back([&, c] { states[c] = RunClient(address, c, now); });
    }
    for (std::thread& client : clients) {
        client.join();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    int acknowledged = 0, refused = 0;
    for (const ClientState& s : states) {
        acknowledged += s.acknowledged;
        refused += s.refused;
    }
    // Only acknowledged messages enter the rate: 40000 of them in 5 s would print 8000 per second.
    std::printf(
        "queued through D-Bus: %d messages from %d clients in %.2f s: %.0f per second "
        "(each committed before its reply; %d refused)\n",
        acknowledged, kClients, seconds, acknowledged / seconds, refused);
}

struct Arrival {
    std::atomic<int> count{0};
};

int OnIncoming(sd_bus_message*, void* userdata, sd_bus_error*) {
    static_cast<Arrival*>(userdata)->count += 1;
    return 0;
}

void MeasureLatency(const std::string& address, const test::SimProcess& sim) {
    sd_bus* bus = Connect(address);
    Arrival arrival;
    const std::string match = std::string("type='signal',interface='") +
                              daemon::kComponentInterface + "',member='MessageIncoming'";
    // Installed before the first push, or the signal for it could be missed.
    sd_bus_add_match(bus, nullptr, match.c_str(), OnIncoming, &arrival);
    std::vector<double> ms;
    for (int i = 0; i < kPushes; ++i) {
        // Read before the push; the count can change only inside sd_bus_process below, so any
        // signal handled there ends the wait.
        const int before = arrival.count;
        const auto pushed = Clock::now();
        sim.PushCmt("+491701112223", "latency " + std::to_string(i));
        const auto deadline = pushed + std::chrono::seconds(10);
        while (arrival.count == before && Clock::now() < deadline) {
            if (sd_bus_process(bus, nullptr) == 0) {
                // In microseconds: at most 10 ms, so that the deadline is checked again even when
                // the bus is silent.
                sd_bus_wait(bus, 10000);
            }
        }
        // A push with no signal is not dropped but enters as about 10000 ms, and shows up as the
        // slowest.
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - pushed).count());
    }
    sd_bus_flush_close_unref(bus);
    std::sort(ms.begin(), ms.end());
    // With 200 sorted samples the median is index 100, the 95th percentile index 190 and the
    // slowest index 199.
    std::printf(
        "sim's received message to MessageIncoming: median %.2f ms, 95th percentile "
        "%.2f ms, slowest %.2f ms (%d messages pushed, %d signalled)\n",
        ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back(), kPushes, arrival.count.load());
}

// Runs the revovu program with these arguments until it ends and returns its exit code.
int Revovu(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {REVOVU_FILE};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunProgram(argv).exitCode;
}

}  // namespace
}  // namespace revovu

int main() {
    using namespace revovu;
    // The final 0 keeps a value already set in the environment.
    setenv("REVOVU_SOURCE_DIR", REVOVU_SOURCE, 0);
    test::TempRegistry registry;
    for (const char* delay : {"DTR Settle", "Disconnect Settle"}) {
        registry.SetTiming(delay, 0);
    }
    test::SimProcess sim;
    // Run in this order, as the service names the port and the default names the service; the
    // first failure skips the rest.
    if (Revovu({"port", "add", sim.port()}) != 0 ||
        Revovu({"service", "add", "Sms", "--port", sim.port()}) != 0 ||
        Revovu({"service", "default", "Sms"}) != 0) {
        std::fprintf(stderr, "cannot configure the port and the service\n");
        return 1;
    }
    test::DbusDaemon bus;
    // The store and the log lie in the registry's directory, so registry is declared earlier and
    // is destroyed after the daemon.
    test::ChildProcess daemon({REVOVU_FILE, "daemon", "--bus-address", bus.address(), "--store",
                               registry.dir() + "/daemon.db"},
                              registry.dir() + "/daemon.log");
    if (!daemon.WaitForLog("ready:", std::chrono::seconds(30))) {
        std::fprintf(stderr, "the daemon did not start:\n%s", daemon.Log().c_str());
        return 1;
    }
    MeasureQueueing(bus.address());
    MeasureLatency(bus.address(), sim);
    daemon.Signal(SIGTERM);
    daemon.WaitForExit(std::chrono::seconds(30));
    return 0;
}
