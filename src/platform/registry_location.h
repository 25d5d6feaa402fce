// Where the registry database and the files beside it live.
#pragma once

#include <string>

namespace revovu::reg {

struct Location {
    std::string path;      // the database file; empty when no location can be found
    bool createDirectory;  // the per-user default: its directory is made on first use
};

// $REVOVU_REGISTRY if set; else /var/lib/revovu/registry.db when that directory is writable;
// else $XDG_STATE_HOME/revovu/registry.db ($HOME/.local/state/revovu/ by default).
Location DatabaseLocation();

// Makes sure the directory that holds the database exists (making the per-user default with
// mode 0700); false with the reason in error otherwise.
bool PrepareDirectory(const Location& location, std::string& error);

// The directory part of a file path ("." when it has none).
std::string DirectoryOf(const std::string& path);

}  // namespace revovu::reg
