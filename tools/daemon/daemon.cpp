// The daemon's life: store, bus, library, name; the loop; and the way down in reverse.
#include "daemon.h"

#include <systemd/sd-daemon.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>

#include "bus_names.h"
#include "daemon_context.h"
#include "main_loop.h"
#include "revovu/revovu.h"
#include "store_choice.h"

namespace revovu::daemon {
namespace {

constexpr int32_t kSpoolers[] = {REVOVU_SPOOLER_INBOX, REVOVU_SPOOLER_OUTBOX};

// The daemon runs both spoolers; the ones it started are stopped again before the library
// stops, so the saved "Inbox Active" and "Outbox Active" stay as configured.
class Spoolers {
  public:
    void RunAll(Log& log) {
        for (int32_t spooler : kSpoolers) {
            int32_t status = 0, type = 0, count = 0;
            PVSpoolerGetStatus(spooler, &status, &type, &count);
            if (status == REVOVU_SPOOLER_RUNNING) {
                continue;
            }
            int32_t bits = spooler;
            if (PVSpoolerStart(&bits) == REVOVU_OK && (bits & spooler) != 0) {
                started_ |= spooler;
            } else {
                log.Line(std::string(spooler == REVOVU_SPOOLER_INBOX ? "inbox" : "outbox") +
                         " spooler cannot run: no device answers");
            }
        }
    }
    void StopStarted() {
        int32_t bits = started_;
        if (bits != 0) {
            PVSpoolerStop(&bits);
        }
    }

  private:
    int32_t started_ = 0;
};

Spoolers g_spoolers;

int Connect(const DaemonOptions& o, sd_bus** bus) {
    if (!o.busAddress.empty()) {
        int r = sd_bus_new(bus);
        if (r >= 0) {
            r = sd_bus_set_address(*bus, o.busAddress.c_str());
        }
        if (r >= 0) {
            r = sd_bus_set_bus_client(*bus, 1);
        }
        return r >= 0 ? sd_bus_start(*bus) : r;
    }
    return o.session ? sd_bus_open_user(bus) : sd_bus_open_system(bus);
}

std::string BusShown(const DaemonOptions& o) {
    return !o.busAddress.empty() ? "the bus at " + o.busAddress
           : o.session           ? std::string("the session bus")
                                 : std::string("the system bus");
}

void Reload(DaemonContext& context) {
    int32_t inService = 0;
    const int32_t status = PVXReloadSettings(&inService);
    if (status != REVOVU_OK) {
        context.log.Line("reload failed (status " + std::to_string(status) + ")");
        return;
    }
    g_spoolers.RunAll(context.log);
    context.served.Reload();
    if (context.outbox) {
        context.outbox->Wake();
    }
    context.log.Line("reloaded the services and the ports: " + std::to_string(inService) +
                     (inService == 1 ? " port" : " ports") + " in service");
}

std::unique_ptr<DaemonContext> MakeContext(const DaemonOptions& options) {
    const StoreChoice choice = ChooseStore(options);
    if (choice.conninfo.empty()) {
        return std::make_unique<DaemonContext>(options, choice.sqlitePath);
    }
    auto context =
        std::make_unique<DaemonContext>(options, std::make_unique<PgStore>(choice.conninfo));
    context->log.Line("store: " + context->shared->shown() + ", shared with other daemons");
    return context;
}

// Owns the bus connection; the name goes before the library stops, so no client calls a
// daemon on its way down.
struct BusConnection {
    explicit BusConnection(DaemonContext& c) : context(c) {}
    ~BusConnection() {
        if (context.bus != nullptr) {
            sd_bus_flush_close_unref(context.bus);
            context.bus = nullptr;
        }
    }
    DaemonContext& context;
};

// Everything after the bus is up; the exit status.
int Serve(DaemonContext& context, int signalFd) {
    int r = AddComponentObject(context);
    if (r >= 0) {
        r = AddInboxObject(context);
    }
    if (r < 0) {
        context.log.Line(std::string("cannot add the objects: ") + strerror(-r));
        return 1;
    }
    RegisterLibraryCallbacks(context);
    // A service asks no one, whatever display the session that started it has: a PIN request
    // at bring-up takes the stored PIN or none. REVOVU_TOOLKIT still chooses.
    if (getenv("REVOVU_TOOLKIT") == nullptr) {
        PVXSetDialogBackend("headless");
    }
    PVSyncInit(0);
    g_spoolers.RunAll(context.log);
    context.served.Reload();
    RequeueUnfinished(context);
    r = sd_bus_request_name(context.bus, kBusName, 0);
    if (r < 0) {
        context.log.Line(std::string("cannot own ") + kBusName + " on " +
                         BusShown(context.options) + ": " + strerror(-r));
    } else {
        sd_notify(0, "READY=1");
        context.log.Line(std::string("ready: ") + kBusName + " on " + BusShown(context.options));
        RunMainLoop(context, signalFd, Reload);
        sd_notify(0, "STOPPING=1");
        sd_bus_release_name(context.bus, kBusName);
    }
    g_spoolers.StopStarted();
    PVSyncExit(0);
    UnregisterLibraryCallbacks();
    if (context.shared != nullptr) {
        context.shared->ReleaseClaims();  // the others send what this one did not
    }
    EmitEvents(context);  // the outcomes of the stop
    context.log.Line("stopped");
    return r < 0 ? 1 : 0;
}

}  // namespace

int RunDaemon(const DaemonOptions& options) {
    // The time zone is read here, before the library's spoolers turn dates into local time on
    // their threads: the first reading allocates, the later ones only compare.
    tzset();
    const int signalFd = TakeOverSignals();
    if (signalFd < 0) {
        std::cerr << "revovu daemon: cannot take the signals: " << strerror(errno) << "\n";
        return 1;
    }
    std::unique_ptr<DaemonContext> context;
    try {
        context = MakeContext(options);
    } catch (const std::exception& e) {
        std::cerr << "revovu daemon: " << e.what() << "\n";
        return 1;
    }
    if (!options.onReceive.empty()) {
        context->receiveHook =
            std::make_unique<ReceiveHook>(options.onReceive, *context->store, context->log);
    }
    BusConnection connection(*context);
    const int r = Connect(options, &context->bus);
    if (r < 0) {
        context->log.Line("cannot connect to " + BusShown(options) + ": " + strerror(-r));
        return 1;
    }
    return Serve(*context, signalFd);
}

}  // namespace revovu::daemon
