// What the daemon's parts share while it runs. The bus and the pending submissions belong to
// the main loop's thread; the store, the event queue and the log may be used by any thread.
#pragma once

#include <systemd/sd-bus.h>

#include <memory>
#include <vector>

#include "daemon.h"
#include "daemon_log.h"
#include "event_queue.h"
#include "pg_store.h"
#include "receive_hook.h"
#include "served_ports.h"
#include "shared_outbox.h"
#include "sqlite_store.h"

namespace revovu::daemon {

// A MessageSend call waiting for its batch to be stored; its reply goes out after that.
struct PendingSend {
    sd_bus_message* call = nullptr;  // a reference of our own
    Outgoing message;
};

struct DaemonContext;
// Queues a stored message in the library; a refusal is its outcome. The library's status
// (submissions.cpp).
int32_t QueueInComponent(DaemonContext& context, const Outgoing& message);

struct DaemonContext {
    // With the embedded store at that path.
    DaemonContext(const DaemonOptions& o, const std::string& storePath)
        : options(o), log(o.logTexts) {
        auto embedded = std::make_unique<SqliteStore>(storePath);
        local = embedded.get();
        store = std::move(embedded);
    }
    // With the store others share.
    DaemonContext(const DaemonOptions& o, std::unique_ptr<PgStore> pg)
        : options(o), log(o.logTexts) {
        shared = pg.get();
        store = std::move(pg);
        outbox = std::make_unique<SharedOutbox>(
            *shared, served, log, [this](const Outgoing& m) { QueueInComponent(*this, m); });
    }

    DaemonOptions options;
    std::unique_ptr<Store> store;
    SqliteStore* local = nullptr;          // the store when it is the embedded one
    PgStore* shared = nullptr;             // the store when several daemons share it
    std::unique_ptr<SharedOutbox> outbox;  // with the shared store
    ServedPorts served;
    EventQueue events;
    Log log;
    std::unique_ptr<ReceiveHook> receiveHook;  // with --on-receive
    sd_bus* bus = nullptr;
    std::vector<PendingSend> pending;
};

// The objects on the bus (component_object.cpp, inbox_object.cpp); a negative errno when they
// cannot be added.
int AddComponentObject(DaemonContext& context);
int AddInboxObject(DaemonContext& context);

// Submissions (submissions.cpp). Stores every pending MessageSend call in one transaction,
// queues them in the library and answers each.
void SubmitPending(DaemonContext& context);
// Queues in the library every stored message without a final outcome (at start).
void RequeueUnfinished(DaemonContext& context);

// The library's callbacks (library_events.cpp), which store and post to the main loop.
void RegisterLibraryCallbacks(DaemonContext& context);
void UnregisterLibraryCallbacks();

// Signals for what the library's threads posted (bus_signals.cpp).
void EmitEvents(DaemonContext& context);

}  // namespace revovu::daemon
