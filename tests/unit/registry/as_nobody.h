// Runs a piece of a test in a child process as the user nobody, for a registry this user may
// read but not write. Needs root.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace revovu::test {

inline constexpr uid_t kNobody = 65534;

// What the body found wrong (empty for nothing).
inline std::string AsNobody(const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return "no pipe";
    }
    pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        std::string found = setgid(kNobody) == 0 && setuid(kNobody) == 0
                                ? body()
                                : std::string("cannot become nobody");
        ssize_t written = write(pipeEnds[1], found.data(), found.size());
        _exit(written == static_cast<ssize_t>(found.size()) ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string found;
    char buffer[256];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        found.append(buffer, n);
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        found += " (the child did not finish)";
    }
    return found;
}

}  // namespace revovu::test
