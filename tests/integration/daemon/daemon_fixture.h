// revovu daemon as it runs on a machine: started as a user starts it, on a private bus with
// the installed bus policy, in the test's registry, against revovu-sim; its clients are
// busctl, gdbus, the revovu command and a client of the test's own.
#pragma once

#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "../cli/cli_fixture.h"
#include "bus_client.h"
#include "child_process.h"
#include "dbus_daemon.h"

namespace revovu::test {

class DaemonOnSim : public CliOnSim {
  protected:
    // The revovu commands the test runs look for the daemon on the test's bus.
    DaemonOnSim() { setenv("REVOVU_BUS_ADDRESS", bus_.address().c_str(), 1); }
    ~DaemonOnSim() override { unsetenv("REVOVU_BUS_ADDRESS"); }

    // Starts revovu daemon on the test's bus with its store in the test's directory; the
    // process once it said it is ready (a failed start fails the test).
    ChildProcess& StartDaemon(std::vector<std::string> extraArgs = {}) {
        std::vector<std::string> argv = {Revovu(),       "daemon",  "--bus-address",
                                         bus_.address(), "--store", StorePath()};
        argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
        // A log of its own, so that an earlier start's lines do not count.
        daemon_.reset();
        daemon_ = std::make_unique<ChildProcess>(
            argv, File("daemon-" + std::to_string(++starts_) + ".log"));
        EXPECT_TRUE(daemon_->WaitForLog("ready:", std::chrono::seconds(30))) << daemon_->Log();
        return *daemon_;
    }
    // SIGTERM and the exit status.
    std::optional<int> StopDaemon() {
        daemon_->Signal(SIGTERM);
        return daemon_->WaitForExit(std::chrono::seconds(30));
    }

    std::string StorePath() const { return File("daemon.db"); }
    BusClient& Client() {
        if (!client_) {
            client_ = std::make_unique<BusClient>(bus_.address());
        }
        return *client_;
    }
    // busctl against the test's bus; its output.
    ProgramResult Busctl(std::vector<std::string> args) {
        args.insert(args.begin(), {"busctl", "--address=" + bus_.address()});
        return RunProgram(args, std::chrono::seconds(30));
    }

    // Sets the component value through the command, so the registry is the one the daemon
    // reads.
    void SetInboxInterval(int seconds) {
        EXPECT_EQ(Run({"config", "set", "inbox-interval", std::to_string(seconds)}).exitCode, 0);
    }

    DbusDaemon bus_;
    std::unique_ptr<ChildProcess> daemon_;
    std::unique_ptr<BusClient> client_;
    int starts_ = 0;
};

}  // namespace revovu::test
