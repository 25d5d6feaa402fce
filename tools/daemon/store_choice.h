// Which store the daemon keeps: the embedded SQLite file, or a PostgreSQL database that
// several daemons share. The connection string comes from --store (a postgresql:// URI), from
// the file --store-file names, which only the daemon's user may read, or from $REVOVU_STORE;
// never from the registry, where it would sit in clear for every reader.
#pragma once

#include <memory>
#include <string>

#include "daemon.h"
#include "store.h"

namespace revovu::daemon {

inline constexpr const char* kStoreVariable = "REVOVU_STORE";

struct StoreChoice {
    std::string sqlitePath;  // the embedded store, when conninfo is empty
    std::string conninfo;    // a libpq connection string (URI or key=value)
};

// Throws std::runtime_error naming the cause (a file others can read, a missing file).
StoreChoice ChooseStore(const DaemonOptions& options);

// The connection string in the file; throws std::runtime_error when the file is not the
// daemon user's alone, cannot be read or is empty.
std::string ReadConnectionFile(const std::string& path);

}  // namespace revovu::daemon
