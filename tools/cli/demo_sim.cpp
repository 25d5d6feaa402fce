/*
 * Runs a simulator as a child process and talks to it in three ways: its stdout for the start-up
 * line, a Unix socket for requests and a JSON-lines file for what it recorded. The constructor
 * blocks until the child is ready or has been killed, and pid_ above 0 is the one mark of a live
 * child that running() and the destructor go by. Control and Submits keep nothing open between
 * calls, and report a failure as an absent or shorter result.
 */
#include "demo_sim.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace revovu::cli {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kReadyTimeout = std::chrono::seconds(10);
constexpr auto kStopTimeout = std::chrono::seconds(3);

// Reads the child's stdout until its "ready" line.
bool AwaitReady(int fd) {
    std::string seen;
    const auto deadline = Clock::now() + kReadyTimeout;
    while (Clock::now() < deadline && seen.find('\n') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        // Wakes every 100 ms so that the deadline is checked even when the child stays silent.
        if (poll(&p, 1, 100) <= 0) {
            continue;
        }
        char buffer[256];
        const ssize_t count = read(fd, buffer, sizeof buffer);
        // 0 is end of file: the child closed its stdout, normally by exiting, so there is no point
        // in waiting out the ten seconds.
        if (count <= 0) {
            return false;
        }
        seen.append(buffer, static_cast<size_t>(count));
    }
    return seen.starts_with("ready ");
}

bool Executable(const std::filesystem::path& path) {
    return access(path.c_str(), X_OK) == 0;
}

}  // namespace

DemoSim::DemoSim(const std::string& program, const std::string& directory,
                 const std::vector<std::string>& extraArgs)
    : link_(directory + "/modem"),
      record_(directory + "/record.jsonl"),
      control_(directory + "/control.sock") {
    std::vector<std::string> args = {program, "--link",    link_,   "--record",
                                     record_, "--control", control_};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    // These pointers reach into the strings of args, which must not change or go away before
    // posix_spawn returns.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the child; the dup2 below gives it a copy on
    // stdout without that flag.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // Unlike posix_spawnp this does not search PATH, so program must be a path, as Find returns.
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Must come before AwaitReady: while the parent holds a write end, a dead child would never
    // show as end of file.
    close(fds[1]);
    if (spawned != 0) {
        // pid_ is unspecified after a failed spawn, so it is set back to the value that means no
        // child.
        pid_ = -1;
    } else if (!AwaitReady(fds[0])) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    close(fds[0]);
}

DemoSim::~DemoSim() {
    if (pid_ <= 0) {
        return;
    }
    kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + kStopTimeout;
    // 0 means still running. Polling every 10 ms reaps a child that goes promptly, and one that
    // outlasts three seconds is killed and then waited for, so no zombie remains.
    while (waitpid(pid_, nullptr, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::optional<nlohmann::json> DemoSim::Control(const nlohmann::json& request) const {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equal length is refused too, as the terminating zero needs a place: with the 108 bytes of
    // Linux, 107 characters fit.
    if (fd < 0 || control_.size() >= sizeof address.sun_path) {
        if (fd >= 0) {
            close(fd);
        }
        return std::nullopt;
    }
    std::memcpy(address.sun_path, control_.c_str(), control_.size() + 1);
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string line = request.dump() + "\n";
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the
        // program.
        if (send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size())) {
            char c = 0;
            while (recv(fd, &c, 1, 0) == 1 && c != '\n') {
                reply.push_back(c);
            }
        }
    }
    close(fd);
    // Parses without exceptions. A failed connect or send leaves reply empty, which is not JSON,
    // so those failures also end as nothing.
    const nlohmann::json parsed = nlohmann::json::parse(reply, nullptr, false);
    if (parsed.is_discarded()) {
        return std::nullopt;
    }
    return parsed;
}

std::vector<nlohmann::json> DemoSim::Submits() const {
    std::vector<nlohmann::json> submits;
    std::ifstream in(record_);
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
        // Skips other records, and a last line the simulator has only half written.
        if (!record.is_discarded() && record.contains("submit")) {
            submits.push_back(record["submit"]);
        }
    }
    return submits;
}

std::string DemoSim::Find() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const auto dir = self.parent_path();
        // For /b/cli/revovu this tries /b/cli/revovu-sim, then /b/sim/revovu-sim.
        for (const auto& candidate :
             {dir / "revovu-sim", dir.parent_path() / "sim" / "revovu-sim"}) {
            if (Executable(candidate)) {
                return candidate.string();
            }
        }
    }
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (!dir.empty() && Executable(std::filesystem::path(dir) / "revovu-sim")) {
            return (std::filesystem::path(dir) / "revovu-sim").string();
        }
    }
    return {};
}

}  // namespace revovu::cli
