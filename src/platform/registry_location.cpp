/*
 * Decides where the registry database lives and makes sure its directory is there.
 * DatabaseLocation just looks at the environment and file permissions and creates nothing;
 * PrepareDirectory does the creating, for the per-user default alone. The createDirectory flag and
 * an empty path carry the decision from one to the other.
 */
#include "platform/registry_location.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/registry.h"

namespace revovu::reg {
namespace {

constexpr const char* kSystemDirectory = "/var/lib/revovu";
constexpr const char* kFileName = "registry.db";

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeDirectory() {
    std::string home = EnvironmentValue("HOME");
    if (!home.empty()) {
        return home;
    }
    // Null when the user has no password entry; the empty home then leads to an empty location
    // path.
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

// The XDG base directory rules ignore a relative $XDG_STATE_HOME.
std::string StateDirectory() {
    std::string state = EnvironmentValue("XDG_STATE_HOME");
    if (!state.empty() && state.front() == '/') {
        return state;
    }
    std::string home = HomeDirectory();
    return home.empty() ? "" : home + "/.local/state";
}

bool MakeDirectories(const std::string& directory, std::string& error) {
    // The search starts after the leading '/', so /home/a makes /home, then /home/a. In the last
    // round slash is npos and the prefix is the whole path.
    for (size_t slash = directory.find('/', 1);; slash = directory.find('/', slash + 1)) {
        std::string prefix = directory.substr(0, slash);
        // EEXIST also comes when a plain file has that name; the stat in PrepareDirectory catches
        // this for the last directory.
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot create " + prefix + ": " + std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

}  // namespace

Location DatabaseLocation() {
    std::string explicitPath = EnvironmentValue("REVOVU_REGISTRY");
    if (!explicitPath.empty()) {
        return {explicitPath, false};
    }
    // A missing directory fails this test as an unwritable one does, and the per-user default is
    // used instead.
    if (access(kSystemDirectory, W_OK) == 0) {
        return {std::string(kSystemDirectory) + "/" + kFileName, false};
    }
    std::string state = StateDirectory();
    if (state.empty()) {
        return {"", false};
    }
    return {state + "/revovu/" + kFileName, true};
}

std::string DatabasePath() {
    return DatabaseLocation().path;
}

// For example, /registry.db gives / and data/registry.db gives data.
std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool PrepareDirectory(const Location& location, std::string& error) {
    if (location.path.empty()) {
        error = "no registry location: neither $REVOVU_REGISTRY nor $HOME is set";
        return false;
    }
    std::string directory = DirectoryOf(location.path);
    if (location.createDirectory && !MakeDirectories(directory, error)) {
        return false;
    }
    // stat follows symbolic links, so a link to a directory will do.
    struct stat info {};
    if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = "the registry directory " + directory + " does not exist";
        return false;
    }
    return true;
}

}  // namespace revovu::reg
