// revovu daemon: the standard host of the library on a Linux machine. It owns the modems,
// keeps every message it takes in its store, and serves its clients on D-Bus.
#pragma once

#include <string>

namespace revovu::daemon {

struct DaemonOptions {
    bool session = false;    // the session bus instead of the system bus
    std::string busAddress;  // any bus; wins over session
    std::string storePath;   // a file, or a postgresql:// URI; empty: see store_choice.h
    std::string storeFile;   // a file holding the PostgreSQL connection string
    std::string onReceive;   // a program run for each received message; empty for none
    bool logTexts = false;   // message texts in the log lines
};

// Runs until SIGTERM or SIGINT; the exit status (0 after a clean stop, 1 when it could not
// start).
int RunDaemon(const DaemonOptions& options);

}  // namespace revovu::daemon
