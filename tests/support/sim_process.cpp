#include "sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace revovu::test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kReadyTimeout = std::chrono::seconds(10);
constexpr auto kStopTimeout = std::chrono::seconds(5);

std::string MakeTempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "revovu-sim-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory: " +
                                 std::string(std::strerror(errno)));
    }
    return pattern;
}

// True once the child has ended; it stays a zombie for Stop to reap.
bool HasEnded(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

// Reads the sim's stdout until its "ready" line; the rest of the line is the link.
bool AwaitReady(int fd, pid_t pid) {
    std::string seen;
    auto deadline = Clock::now() + kReadyTimeout;
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 50);
        char buffer[256];
        ssize_t count = (p.revents & (POLLIN | POLLHUP)) ? read(fd, buffer, sizeof buffer) : -1;
        if (count > 0) {
            seen.append(buffer, static_cast<size_t>(count));
            if (seen.find("ready ") != std::string::npos && seen.find('\n') != std::string::npos) {
                return true;
            }
        } else if (count == 0 || HasEnded(pid)) {
            return false;  // the sim ended before it was ready
        }
    }
    return false;
}

}  // namespace

// $REVOVU_SIM, else the sim built with this library, else the sim of the build tree that
// holds the test program.
std::string SimProcess::Executable() {
    const char* path = std::getenv("REVOVU_SIM");
    if (path != nullptr && *path != '\0') {
        return path;
    }
#ifdef REVOVU_SIM_FILE
    if (access(REVOVU_SIM_FILE, X_OK) == 0) {
        return REVOVU_SIM_FILE;
    }
#endif
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    for (auto dir = exe.parent_path(); !error && dir.has_relative_path(); dir = dir.parent_path()) {
        auto candidate = dir / "tools" / "sim" / "revovu-sim";
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    throw std::runtime_error("REVOVU_SIM is not set and no revovu-sim is in the build tree");
}

SimProcess::SimProcess(std::vector<std::string> extraArgs, std::vector<nlohmann::json> inbox)
    : directory_(MakeTempDirectory()),
      link_(directory_ + "/tty"),
      record_(directory_ + "/record.jsonl"),
      control_(directory_ + "/control.sock") {
    try {
        args_ = {Executable(), "--link", link_, "--record", record_, "--control", control_};
        if (!inbox.empty()) {
            std::string inboxFile = directory_ + "/inbox.jsonl";
            std::ofstream out(inboxFile);
            for (const auto& message : inbox) {
                out << message.dump() << "\n";
            }
            args_.insert(args_.end(), {"--inbox", inboxFile});
        }
        args_.insert(args_.end(), extraArgs.begin(), extraArgs.end());
        Start();
    } catch (...) {
        std::filesystem::remove_all(directory_);
        throw;
    }
}

SimProcess::~SimProcess() {
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

void SimProcess::Start() {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make a pipe for revovu-sim");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (auto& arg : args_) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    stdoutFd_ = pipeFds[0];
    if (spawned != 0) {
        pid_ = -1;
        close(stdoutFd_);
        stdoutFd_ = -1;
        throw std::runtime_error("cannot start " + args_[0] + ": " + std::strerror(spawned));
    }
    if (!AwaitReady(stdoutFd_, pid_)) {
        Stop();
        throw std::runtime_error("revovu-sim did not report ready within 10 s");
    }
}

void SimProcess::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        auto deadline = Clock::now() + kStopTimeout;
        while (waitpid(pid_, nullptr, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pid_ = -1;
    }
    if (stdoutFd_ >= 0) {
        close(stdoutFd_);
        stdoutFd_ = -1;
    }
}

std::optional<int> SimProcess::WaitForExit(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    while (pid_ > 0) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (Clock::now() > deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

void SimProcess::Unplug() {
    Stop();
    unlink(link_.c_str());  // in case it had to be killed
}

void SimProcess::Replug() {
    Unplug();
    Start();
}

std::vector<nlohmann::json> SimProcess::Records() const {
    std::vector<nlohmann::json> records;
    std::ifstream in(record_);
    std::string line;
    while (std::getline(in, line)) {
        if (in.eof()) {
            break;  // a line the sim is still writing
        }
        records.push_back(nlohmann::json::parse(line));
    }
    return records;
}

std::vector<std::string> SimProcess::Commands() const {
    std::vector<std::string> commands;
    for (const auto& record : Records()) {
        if (record.contains("cmd")) {
            commands.push_back(record["cmd"].get<std::string>());
        }
    }
    return commands;
}

std::vector<nlohmann::json> SimProcess::Submits() const {
    std::vector<nlohmann::json> submits;
    for (const auto& record : Records()) {
        if (record.contains("submit")) {
            submits.push_back(record["submit"]);
        }
    }
    return submits;
}

bool SimProcess::WaitForCommands(size_t count, std::chrono::milliseconds timeout) const {
    auto deadline = Clock::now() + timeout;
    while (Commands().size() < count) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

nlohmann::json SimProcess::Control(const nlohmann::json& request) const {
    auto failure = [](const std::string& why) {
        return nlohmann::json{{"ok", false}, {"error", why}};
    };
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (control_.size() >= sizeof address.sun_path) {
        return failure("control socket path too long");
    }
    std::memcpy(address.sun_path, control_.c_str(), control_.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return failure("cannot connect to the control socket");
    }
    std::string text = request.dump() + "\n";
    std::string reply;
    if (send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size())) {
        auto deadline = Clock::now() + std::chrono::seconds(5);
        char buffer[1024];
        while (reply.find('\n') == std::string::npos && Clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) {
                continue;
            }
            ssize_t count = read(fd, buffer, sizeof buffer);
            if (count <= 0) {
                break;
            }
            reply.append(buffer, static_cast<size_t>(count));
        }
    }
    close(fd);
    if (reply.find('\n') == std::string::npos) {
        return failure("no reply on the control socket");
    }
    return nlohmann::json::parse(reply.substr(0, reply.find('\n')));
}

bool SimProcess::PushCmt(const std::string& from, const std::string& text,
                         const std::string& timestamp) const {
    return Control({{"cmt", {{"from", from}, {"text", text}, {"timestamp", timestamp}}}})
        .value("ok", false);
}

bool SimProcess::PushCmtPdu(const std::string& pdu) const {
    return Control({{"cmt", {{"pdu", pdu}}}}).value("ok", false);
}

std::optional<int> SimProcess::StoredIndex(const nlohmann::json& request) const {
    auto reply = Control(request);
    if (!reply.value("ok", false) || !reply.contains("index")) {
        return std::nullopt;
    }
    return reply["index"].get<int>();
}

std::optional<int> SimProcess::PushStored(const std::string& from, const std::string& text,
                                          const std::string& timestamp) const {
    return StoredIndex({{"store", {{"from", from}, {"text", text}, {"timestamp", timestamp}}}});
}

std::optional<int> SimProcess::PushStoredPdu(const std::string& pdu) const {
    return StoredIndex({{"store", {{"pdu", pdu}}}});
}

}  // namespace revovu::test
