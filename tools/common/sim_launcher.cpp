/*
 * Finds the revovu-sim program, runs it as a child process and talks to it. Start spawns it and
 * waits for its "ready " line on a pipe; after that Control exchanges one JSON line over a Unix
 * socket, and Records and Submits read the file it writes. The object owns the child and the read
 * end of the pipe: pid_ is above 0 while a child is still to be reaped, and stdoutFd_ is 0 or more
 * while the pipe is open. Stop releases both and also runs from Start and the destructor.
 */
#include "sim_launcher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace revovu::simlaunch {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The failure text in Start spells out this limit as 10 s, so change both together.
constexpr auto kReadyTimeout = std::chrono::seconds(10);
constexpr auto kStopTimeout = std::chrono::seconds(5);
constexpr auto kControlTimeout = std::chrono::seconds(5);
constexpr auto kPollStep = std::chrono::milliseconds(5);
constexpr const char* kProgramName = "revovu-sim";

bool IsExecutable(const fs::path& path) {
    return !path.empty() && access(path.c_str(), X_OK) == 0;
}

// Where a revovu-sim may sit relative to the running program, nearest first.
std::vector<fs::path> NearSelf() {
    // Without a readable /proc/self/exe there are no candidates, and the search moves on to PATH.
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        return {};
    }
    const fs::path dir = self.parent_path();
    std::vector<fs::path> candidates = {dir / kProgramName,
                                        dir.parent_path() / "sim" / kProgramName};
    // Climbs towards the root, so a program deep in a build tree finds that tree's simulator. From
    // /b/x/y it tries /b/x/y/tools/sim, /b/x/tools/sim and /b/tools/sim; the root has no relative
    // path and ends the loop.
    for (fs::path up = dir; up.has_relative_path(); up = up.parent_path()) {
        candidates.push_back(up / "tools" / "sim" / kProgramName);
    }
    return candidates;
}

std::string OnPath() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // Empty PATH entries are skipped, although a shell would read them as the current
        // directory.
        if (!dir.empty() && IsExecutable(fs::path(dir) / kProgramName)) {
            return (fs::path(dir) / kProgramName).string();
        }
    }
    return {};
}

// True once the child has ended; it stays a zombie for whoever reaps it.
bool HasEnded(pid_t pid) {
    // WNOWAIT leaves the exit status for the waitpid in Stop or WaitForExit. With WNOHANG, waitid
    // also returns 0 when nothing has ended; si_pid then stays 0, hence the comparison.
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

// Reads the child's stdout until a line that begins "ready ".
bool AwaitReady(int fd, pid_t pid) {
    // Output may arrive in pieces, so it is gathered here and a line counts once its newline has
    // come.
    std::string seen;
    const auto deadline = Clock::now() + kReadyTimeout;
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 50);
        char buffer[256];
        // The pipe is blocking, so it is read only when poll reports something; otherwise -1
        // stands for "nothing yet". A count of 0 is the end of the output.
        const ssize_t count =
            (p.revents & (POLLIN | POLLHUP)) ? read(fd, buffer, sizeof buffer) : -1;
        if (count > 0) {
            seen.append(buffer, static_cast<size_t>(count));
            for (size_t start = 0, end; (end = seen.find('\n', start)) != std::string::npos;
                 start = end + 1) {
                if (seen.compare(start, 6, "ready ") == 0) {
                    return true;
                }
            }
        } else if (count == 0 || HasEnded(pid)) {
            return false;  // it ended before it was ready
        }
    }
    return false;
}

nlohmann::json ControlFailure(const std::string& why) {
    return {{"ok", false}, {"error", why}};
}

}  // namespace

// REVOVU_SIM wins and is not checked here, so a wrong path shows up when the program is started
// instead of another copy being used silently. The result is empty when no simulator is found.
std::string FindSim(const std::string& built) {
    const char* given = std::getenv("REVOVU_SIM");
    if (given != nullptr && *given != '\0') {
        return given;
    }
    if (IsExecutable(built)) {
        return built;
    }
    for (const fs::path& candidate : NearSelf()) {
        if (IsExecutable(candidate)) {
            return candidate.string();
        }
    }
    return OnPath();
}

LaunchedSim::LaunchedSim(std::string program, const std::string& directory,
                         const std::string& linkName, std::vector<std::string> extraArgs)
    : link_(directory + "/" + linkName),
      record_(directory + "/record.jsonl"),
      control_(directory + "/control.sock") {
    // The program comes first because Start passes argv_[0] as the path to run.
    argv_ = {std::move(program), "--link", link_, "--record", record_, "--control", control_};
    argv_.insert(argv_.end(), extraArgs.begin(), extraArgs.end());
}

LaunchedSim::~LaunchedSim() {
    Stop();
}

bool LaunchedSim::Start(std::string& why) {
    // Ends an earlier child first, so that one object never has two running.
    Stop();
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 puts on its stdout
    // does not carry the flag and stays open.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        why = "cannot make a pipe for " + program() + ": " + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (std::string& arg : argv_) {
        // These pointers lead into the strings of argv_, which must not change before the spawn.
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    // posix_spawn returns the error number itself, so the message below uses that value and not
    // errno.
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held the write end, the read in AwaitReady would never see the end of the
    // output.
    close(fds[1]);
    stdoutFd_ = fds[0];
    if (spawned != 0) {
        // pid_ has no dependable value after a failed spawn; -1 makes Stop close the pipe without
        // signalling a process.
        pid_ = -1;
        Stop();
        why = "cannot start " + program() + ": " + std::strerror(spawned);
        return false;
    }
    if (!AwaitReady(stdoutFd_, pid_)) {
        Stop();
        why = program() + " did not report ready within 10 s";
        return false;
    }
    // The read end stays open, because a child writing to a pipe without a reader would get
    // SIGPIPE.
    return true;
}

// Asks with SIGTERM, and uses SIGKILL after kStopTimeout. Calling it again does nothing, as both
// members are reset.
void LaunchedSim::Stop() {
    // This test matters: kill with -1 would signal every process the user may signal.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        const auto deadline = Clock::now() + kStopTimeout;
        while (waitpid(pid_, nullptr, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(kPollStep);
        }
        // Once reaped, the number may be given to another process, so it must not be kept.
        pid_ = -1;
    }
    if (stdoutFd_ >= 0) {
        close(stdoutFd_);
        stdoutFd_ = -1;
    }
}

// Gives nullopt on time-out or when there is no child. The child is polled before the deadline is
// checked, so a zero timeout still notices one that has ended.
std::optional<int> LaunchedSim::WaitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (pid_ > 0) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            // A signal is reported as shells do it: SIGKILL, number 9, gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (Clock::now() > deadline) {
            break;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    return std::nullopt;
}

nlohmann::json LaunchedSim::Control(const nlohmann::json& request) const {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its closing null byte, so a length equal to the array's size is
    // already too long.
    if (control_.size() >= sizeof address.sun_path) {
        return ControlFailure("control socket path too long");
    }
    std::memcpy(address.sun_path, control_.c_str(), control_.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return ControlFailure("cannot connect to the control socket");
    }
    const std::string line = request.dump() + "\n";
    std::string reply;
    // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE. After a failed or
    // partial send the reply stays empty and ends as "no reply".
    if (send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size())) {
        const auto deadline = Clock::now() + kControlTimeout;
        char buffer[1024];
        while (reply.find('\n') == std::string::npos && Clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            // A time-out or an interrupted poll goes back to the loop condition, where the
            // deadline is checked.
            if (poll(&p, 1, 50) <= 0) {
                continue;
            }
            const ssize_t count = read(fd, buffer, sizeof buffer);
            if (count <= 0) {
                break;
            }
            reply.append(buffer, static_cast<size_t>(count));
        }
    }
    close(fd);
    const size_t end = reply.find('\n');
    if (end == std::string::npos) {
        return ControlFailure("no reply on the control socket");
    }
    // The false argument turns exceptions off; bad JSON comes back as a discarded value.
    nlohmann::json parsed = nlohmann::json::parse(reply.substr(0, end), nullptr, false);
    return parsed.is_discarded() ? ControlFailure("the reply is not JSON: " + reply.substr(0, end))
                                 : parsed;
}

std::vector<nlohmann::json> LaunchedSim::Records() const {
    std::vector<nlohmann::json> records;
    // Opened anew on each call, so the result holds what has been written so far; a file that does
    // not exist yet gives an empty list.
    std::ifstream in(record_);
    std::string line;
    while (std::getline(in, line) && !in.eof()) {  // at the end without '\n': still written
        nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
        // A line that is not JSON is passed over, and the records after it still count.
        if (!record.is_discarded()) {
            records.push_back(std::move(record));
        }
    }
    return records;
}

// Returns the values under "submit", without the records around them, in file order.
std::vector<nlohmann::json> LaunchedSim::Submits() const {
    std::vector<nlohmann::json> submits;
    for (const nlohmann::json& record : Records()) {
        if (record.contains("submit")) {
            submits.push_back(record["submit"]);
        }
    }
    return submits;
}

}  // namespace revovu::simlaunch
