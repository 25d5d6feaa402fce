#include "ui/web_link.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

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

// The opener runs as a grandchild, so it never becomes a zombie of the host; the child only
// forks, execs and exits (all is prepared before, as a threaded process requires).
bool StartDetached(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        const pid_t opener = fork();
        if (opener == 0) {
            setsid();
            execv(argv[0], argv.data());
            _exit(127);
        }
        _exit(opener > 0 ? 0 : 1);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool OpenWebAddress(const std::string& address) {
    if (std::optional<std::string> opener = FindProgram("xdg-open")) {
        return StartDetached({*opener, address});
    }
    if (std::optional<std::string> gio = FindProgram("gio")) {
        return StartDetached({*gio, "open", address});
    }
    return false;
}

}  // namespace revovu::ui
