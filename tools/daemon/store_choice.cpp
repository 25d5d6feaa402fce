/*
 * Settles where the daemon keeps its messages, from its options and the environment. ChooseStore
 * tries the sources in a fixed order and stops at the first that is set, so later ones are neither
 * read nor checked. It fills one string of StoreChoice and leaves the other empty, and a source
 * that cannot be used ends in std::runtime_error instead of a fall to the next.
 */
#include "store_choice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/registry_location.h"
#include "sqlite_store.h"

namespace revovu::daemon {
namespace {

// The mask drops the file type bits, so st_mode 0100640 prints as "0640".
std::string Mode(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// For blank text both searches give npos: the erase then empties the string, and std::min keeps
// substr at 0, where npos would throw.
std::string Trimmed(std::string text) {
    const size_t end = text.find_last_not_of(" \t\r\n");
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text.substr(std::min(text.size(), text.find_first_not_of(" \t\r\n")));
}

std::string DefaultSqlitePath() {
    const reg::Location registry = reg::DatabaseLocation();
    std::string error;
    if (registry.path.empty() || !reg::PrepareDirectory(registry, error)) {
        throw std::runtime_error("no place for the store beside the registry" +
                                 (error.empty() ? std::string() : ": " + error));
    }
    return SqliteStore::DefaultPath();
}

bool IsConnectionUri(const std::string& store) {
    return store.starts_with("postgresql://") || store.starts_with("postgres://");
}

}  // namespace

std::string ReadConnectionFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        throw std::runtime_error("cannot open the connection file " + path + ": " +
                                 strerror(errno));
    }
    struct stat st {};
    std::string text;
    std::string refused;
    // The checks ask the open descriptor, not the path, so they hold for the very file that is
    // read below.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        refused = "it is not a plain file";
    } else if (st.st_uid != geteuid()) {
        refused = "it belongs to another user than the daemon's";
    } else if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        refused = "others may read or change it (mode " + Mode(st.st_mode) +
                  "); it can hold the database password: chmod 600 it";
    } else {
        char chunk[4096];
        for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) {
            text.append(chunk, static_cast<size_t>(n));
        }
    }
    // Refusals are thrown after the close, so they leave no descriptor open.
    close(fd);
    if (!refused.empty()) {
        throw std::runtime_error("the connection file " + path + " is refused: " + refused);
    }
    text = Trimmed(text);
    if (text.empty()) {
        throw std::runtime_error("the connection file " + path + " holds no connection string");
    }
    return text;
}

StoreChoice ChooseStore(const DaemonOptions& o) {
    // Only the two URI prefixes count here; a key=value string in storePath is taken as a SQLite
    // path.
    if (IsConnectionUri(o.storePath)) {
        return {"", o.storePath};
    }
    if (!o.storePath.empty()) {
        return {o.storePath, ""};
    }
    if (!o.storeFile.empty()) {
        return {"", ReadConnectionFile(o.storeFile)};
    }
    // A variable that is set but empty counts as not set.
    if (const char* variable = std::getenv(kStoreVariable); variable != nullptr && *variable) {
        return {"", variable};
    }
    return {DefaultSqlitePath(), ""};
}

}  // namespace revovu::daemon
