// One host of several that run revovu daemon against a store they share: a registry, a
// private bus and sims of its own, configured with the revovu command as a user would. The
// first port serves "Sms" (the default service), the second "Second"; the own numbers are
// +49170000<host><port>. The timing table holds short delays, leases and pauses.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "dbus_daemon.h"
#include "platform/registry.h"
#include "platform/timing.h"
#include "run_program.h"
#include "sim_process.h"

namespace revovu::test {

class DaemonHost {
  public:
    // Throws std::runtime_error when a sim or the configuration fails.
    DaemonHost(std::string revovu, size_t number, int sims, int delayMs,
               const std::vector<std::pair<std::string, uint32_t>>& timings)
        : revovu_(std::move(revovu)), number_(number) {
        char pattern[] = "/tmp/revovu-host-XXXXXX";
        directory_ = mkdtemp(pattern);
        bus_ = std::make_unique<DbusDaemon>();
        SetTimings(timings);
        for (int s = 0; s < sims; ++s) {
            sims_.push_back(std::make_unique<SimProcess>(std::vector<std::string>{
                "--delay", std::to_string(delayMs), "--own-number", OwnNumber(s)}));
            const std::string port = sims_.back()->port();
            Configure({"port", "add", port, "--own-number", OwnNumber(s)});
            Configure({"service", "add", s == 0 ? "Sms" : "Second", "--port", port});
        }
        Configure({"service", "default", "Sms"});
        Configure({"config", "set", "inbox-interval", "1"});
    }
    ~DaemonHost() {
        daemon_.reset();
        sims_.clear();
        bus_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
    DaemonHost(const DaemonHost&) = delete;
    DaemonHost& operator=(const DaemonHost&) = delete;

    std::string OwnNumber(int port) const {
        return "+49170000" + std::to_string(number_) + std::to_string(port);
    }
    const std::string& directory() const { return directory_; }
    const DbusDaemon& bus() const { return *bus_; }
    std::vector<std::unique_ptr<SimProcess>>& sims() { return sims_; }
    const std::vector<std::unique_ptr<SimProcess>>& sims() const { return sims_; }
    ChildProcess& daemon() { return *daemon_; }

    // A text value of the component key, for settings the revovu command does not set.
    void SetComponentText(const std::string& name, const std::string& value) const {
        InRegistry([&] {
            reg::Key::Create(reg::Root::LocalMachine, kComponentKey)->WriteString(name, value);
        });
    }

    // revovu with this host's registry (and the environment entries); its result.
    ProgramResult Run(const std::vector<std::string>& args,
                      const std::vector<std::string>& environment = {}) const {
        std::vector<std::string> argv = Command(environment);
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv, std::chrono::seconds(60));
    }

    // Starts the daemon with these store arguments; false when it did not say it is ready.
    bool StartDaemon(const std::vector<std::string>& storeArgs,
                     const std::vector<std::string>& environment = {}) {
        std::vector<std::string> argv = Command(environment);
        argv.insert(argv.end(), {"daemon", "--bus-address", bus_->address()});
        argv.insert(argv.end(), storeArgs.begin(), storeArgs.end());
        daemon_.reset();
        daemon_ = std::make_unique<ChildProcess>(
            argv, directory_ + "/daemon-" + std::to_string(++starts_) + ".log");
        return daemon_->WaitForLog("ready:", std::chrono::seconds(30));
    }

  private:
    std::string Registry() const { return directory_ + "/registry.db"; }
    std::vector<std::string> Command(const std::vector<std::string>& environment) const {
        std::vector<std::string> argv = {"env", "REVOVU_REGISTRY=" + Registry()};
        argv.insert(argv.end(), environment.begin(), environment.end());
        argv.push_back(revovu_);
        return argv;
    }
    void Configure(const std::vector<std::string>& args) const {
        const ProgramResult r = Run(args);
        if (r.exitCode != 0) {
            throw std::runtime_error("revovu failed: " + r.output);
        }
    }
    // The delays every test shortens, and the given ones, in this host's registry.
    void SetTimings(const std::vector<std::pair<std::string, uint32_t>>& timings) const {
        InRegistry([&] {
            auto timing =
                reg::Key::Create(reg::Root::LocalMachine, std::string(kComponentKey) + "\\Timing");
            for (const char* delay :
                 {"DTR Settle", "Disconnect Settle", "Prompt Delay", "Send Settle", "Resend Pause",
                  "After PIN Entered", "Wizard After PIN"}) {
                timing->WriteNumber(delay, 0);
            }
            for (const auto& [name, ms] : timings) {
                timing->WriteNumber(name, ms);
            }
        });
    }
    // Runs write with this host's registry as the process's one.
    template <typename Write>
    void InRegistry(const Write& write) const {
        const char* previous = getenv("REVOVU_REGISTRY");
        const std::string saved = previous != nullptr ? previous : "";
        setenv("REVOVU_REGISTRY", Registry().c_str(), 1);
        reg::ResetConnection();
        write();
        if (previous != nullptr) {
            setenv("REVOVU_REGISTRY", saved.c_str(), 1);
        } else {
            unsetenv("REVOVU_REGISTRY");
        }
        reg::ResetConnection();
    }

    std::string revovu_;
    size_t number_;
    std::string directory_;
    std::unique_ptr<DbusDaemon> bus_;
    std::vector<std::unique_ptr<SimProcess>> sims_;
    std::unique_ptr<ChildProcess> daemon_;
    int starts_ = 0;
};

}  // namespace revovu::test
