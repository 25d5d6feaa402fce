#include "ui/web_link.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

extern char** environ;

namespace revovu::ui {
namespace {

// The program's path in a directory of PATH; nothing when none holds it.
std::optional<std::string> FindProgram(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view directories = path ? path : "";
    while (!directories.empty()) {
        const size_t end = directories.find(':');
        const std::string_view directory = directories.substr(0, end);
        directories = end == std::string_view::npos ? "" : directories.substr(end + 1);
        if (directory.empty()) {
            continue;
        }
        std::string candidate = std::string(directory) + "/" + std::string(name);
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

// The openers started and not yet collected. An opener may wait as long as the browser it
// starts runs, so nobody waits for it; they are collected once they have ended.
struct Openers {
    std::mutex mutex;
    std::vector<pid_t> running;
};

Openers& TheOpeners() {
    static Openers openers;
    return openers;
}

size_t ReapEnded(std::vector<pid_t>& running) {
    std::erase_if(running, [](pid_t pid) {
        int status = 0;
        pid_t ended = 0;
        while ((ended = waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
        }
        return ended != 0;  // ended, or not ours to wait for any more
    });
    return running.size();
}

// posix_spawn, not fork: the host may be a large threaded process. The opener gets a session
// of its own, so a signal to the host's terminal does not reach the browser it starts.
bool Start(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        return false;
    }
    Openers& openers = TheOpeners();
    std::lock_guard lock(openers.mutex);
    ReapEnded(openers.running);
    openers.running.push_back(pid);
    return true;
}

}  // namespace

bool OpenWebAddress(const std::string& address) {
    if (std::optional<std::string> opener = FindProgram("xdg-open")) {
        return Start({*opener, address});
    }
    if (std::optional<std::string> gio = FindProgram("gio")) {
        return Start({*gio, "open", address});
    }
    return false;
}

size_t ReapWebOpeners() {
    Openers& openers = TheOpeners();
    std::lock_guard lock(openers.mutex);
    return ReapEnded(openers.running);
}

}  // namespace revovu::ui
