/*
 * Runs a dbus-daemon of its own in a fresh temporary directory that holds its configuration,
 * socket and log. The constructor fills the configuration template, starts the program as a
 * ChildProcess and returns only once the socket takes connections, so a client can use address()
 * right away. The destructor ends the process before it removes the directory.
 */
#include "dbus_daemon.h"

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace revovu::test {
namespace {

constexpr const char* kConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <listen>unix:path=@SOCKET@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
  <include>@POLICY@</include>
</busconfig>
)";

// Replaces the first occurrence only. The text must contain the marker: otherwise find gives npos
// and replace throws std::out_of_range.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Makes a trial connection and drops it at once. A socket file that exists but has no listener yet
// refuses it, so this tells more than a look for the file would.
bool Accepts(const std::string& socketPath) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    const bool connected =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

}  // namespace

std::string DbusDaemon::PolicyFile() {
    return std::string(getenv("REVOVU_SOURCE_DIR")) + "/packaging/dbus/org.revovu.Daemon.conf";
}

DbusDaemon::DbusDaemon() {
    char pattern[] = "/tmp/revovu-bus-XXXXXX";
    directory_ = mkdtemp(pattern);
    chmod(directory_.c_str(), 0755);  // other users reach the socket; the policy decides
    const std::string socketPath = directory_ + "/bus";
    address_ = "unix:path=" + socketPath;
    const std::string config = directory_ + "/bus.conf";
    std::ofstream(config) << Replaced(Replaced(kConfig, "@SOCKET@", socketPath), "@POLICY@",
                                      PolicyFile());
    // With --nofork the bus stays the very process that was spawned, so its pid, exit status and
    // kill apply to the bus itself.
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-daemon", "--config-file=" + config, "--nofork",
                                 "--nopidfile"},
        directory_ + "/bus.log");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Accepts(socketPath)) {
        if (process_->WaitForExit(std::chrono::milliseconds(0)) ||
            std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("dbus-daemon did not come up: " + process_->Log());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Connecting to a Unix socket needs write permission on its file, which exists only now that
    // the bus listens.
    chmod(socketPath.c_str(), 0666);
}

DbusDaemon::~DbusDaemon() {
    process_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

}  // namespace revovu::test
