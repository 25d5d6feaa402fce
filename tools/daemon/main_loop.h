// The daemon's main loop: the bus, the library's messages for this thread (PVXGetEventFd),
// what the library's threads posted, and the signals, all on one poll.
#pragma once

#include "daemon_context.h"

namespace revovu::daemon {

// Catches SIGTERM, SIGINT and SIGHUP for the loop; the descriptor that reads them, or -1.
int TakeOverSignals();

// Runs until SIGTERM or SIGINT. SIGHUP calls reload.
void RunMainLoop(DaemonContext& context, int signalFd, void (*reload)(DaemonContext&));

}  // namespace revovu::daemon
