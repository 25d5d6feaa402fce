// Daemons as several hosts run them against one PostgreSQL store: each host has a registry, a
// bus and sims of its own, and configures them with the revovu command; the store is a server
// the test starts (and skips without). Leases and pauses are short through the timing table.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bus_client.h"
#include "child_process.h"
#include "dbus_daemon.h"
#include "pg_client.h"
#include "pg_server.h"
#include "platform/registry.h"
#include "platform/timing.h"
#include "run_program.h"
#include "sim_process.h"

namespace revovu::test {

inline constexpr int kLeaseMs = 1500;

struct Host {
    std::string directory;
    std::unique_ptr<DbusDaemon> bus;
    std::vector<std::unique_ptr<SimProcess>> sims;
    std::unique_ptr<ChildProcess> daemon;
    int starts = 0;

    std::string Registry() const { return directory + "/registry.db"; }
};

class SharedStore : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!PgServer::Binaries()) {
            GTEST_SKIP() << "no PostgreSQL server programs (initdb, pg_ctl): install the "
                            "postgresql package or point REVOVU_PG_BIN at them";
        }
        pg_ = std::make_unique<PgServer>();
    }
    ~SharedStore() override {
        hosts_.clear();  // the daemons stop before the server does
        std::error_code ignored;
        for (const std::string& dir : directories_) {
            std::filesystem::remove_all(dir, ignored);
        }
    }

    static std::string Revovu() {
        return std::string(std::getenv("REVOVU_BINARY_DIR")) + "/tools/cli/revovu";
    }

    // A host with its sims (answering at once unless delayed): the first port serves "Sms"
    // (the default service), the second "Second"; own numbers +49170000<host><port>.
    Host& AddHost(int sims, int delayMs = 0) {
        auto host = std::make_unique<Host>();
        char pattern[] = "/tmp/revovu-host-XXXXXX";
        host->directory = mkdtemp(pattern);
        directories_.push_back(host->directory);
        host->bus = std::make_unique<DbusDaemon>();
        SetTimings(*host);
        const std::string number = std::to_string(hosts_.size());
        for (int s = 0; s < sims; ++s) {
            host->sims.push_back(std::make_unique<SimProcess>(std::vector<std::string>{
                "--delay", std::to_string(delayMs), "--own-number", OwnNumber(hosts_.size(), s)}));
            const std::string port = host->sims.back()->port();
            Configure(*host, {"port", "add", port, "--own-number", OwnNumber(hosts_.size(), s)});
            Configure(*host, {"service", "add", s == 0 ? "Sms" : "Second", "--port", port});
        }
        Configure(*host, {"service", "default", "Sms"});
        Configure(*host, {"config", "set", "inbox-interval", "1"});
        hosts_.push_back(std::move(host));
        return *hosts_.back();
    }
    static std::string OwnNumber(size_t host, int port) {
        return "+49170000" + std::to_string(host) + std::to_string(port);
    }

    // revovu with the host's registry; its result.
    static ProgramResult RunOn(const Host& host, const std::vector<std::string>& args,
                               const std::vector<std::string>& environment = {}) {
        std::vector<std::string> argv = {"env", "REVOVU_REGISTRY=" + host.Registry()};
        argv.insert(argv.end(), environment.begin(), environment.end());
        argv.push_back(Revovu());
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv, std::chrono::seconds(60));
    }
    static void Configure(const Host& host, const std::vector<std::string>& args) {
        const ProgramResult r = RunOn(host, args);
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }

    // Starts the host's daemon with these store arguments (and environment entries); false
    // when it did not say it is ready.
    bool StartDaemon(Host& host, const std::vector<std::string>& storeArgs,
                     const std::vector<std::string>& environment = {}) {
        std::vector<std::string> argv = {"env", "REVOVU_REGISTRY=" + host.Registry()};
        argv.insert(argv.end(), environment.begin(), environment.end());
        argv.insert(argv.end(), {Revovu(), "daemon", "--bus-address", host.bus->address()});
        argv.insert(argv.end(), storeArgs.begin(), storeArgs.end());
        host.daemon.reset();
        host.daemon = std::make_unique<ChildProcess>(
            argv, host.directory + "/daemon-" + std::to_string(++host.starts) + ".log");
        return host.daemon->WaitForLog("ready:", std::chrono::seconds(30));
    }
    bool StartDaemon(Host& host) { return StartDaemon(host, {"--store", pg_->Uri()}); }

    // The texts every sim of the hosts took, with how often.
    std::map<std::string, int> SentTexts(const std::vector<Host*>& hosts) const {
        std::map<std::string, int> texts;
        for (const Host* host : hosts) {
            for (const auto& sim : host->sims) {
                for (const auto& submit : sim->Submits()) {
                    texts[submit["text"].get<std::string>()] += 1;
                }
            }
        }
        return texts;
    }
    size_t SentCount(const std::vector<Host*>& hosts) const {
        size_t count = 0;
        for (const auto& [text, times] : SentTexts(hosts)) {
            count += static_cast<size_t>(times);
        }
        return count;
    }
    std::vector<Host*> AllHosts() const {
        std::vector<Host*> all;
        for (const auto& host : hosts_) {
            all.push_back(host.get());
        }
        return all;
    }

    // Waits until the query gives the value; false on time-out.
    bool WaitForValue(PgClient& client, const std::string& sql, const std::string& value,
                      std::chrono::seconds timeout = std::chrono::seconds(90)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (client.Value(sql) != value) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }
    static bool WaitUntil(const std::function<bool()>& condition,
                          std::chrono::seconds timeout = std::chrono::seconds(60)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    std::unique_ptr<PgServer> pg_;
    std::vector<std::unique_ptr<Host>> hosts_;

  private:
    // The short delays of every test, and short leases and pauses, in the host's registry.
    static void SetTimings(const Host& host) {
        const char* previous = getenv("REVOVU_REGISTRY");
        const std::string saved = previous != nullptr ? previous : "";
        setenv("REVOVU_REGISTRY", host.Registry().c_str(), 1);
        reg::ResetConnection();
        auto timing =
            reg::Key::Create(reg::Root::LocalMachine, std::string(kComponentKey) + "\\Timing");
        for (const char* delay : {"DTR Settle", "Disconnect Settle", "Prompt Delay", "Send Settle",
                                  "Resend Pause", "After PIN Entered", "Wizard After PIN"}) {
            timing->WriteNumber(delay, 0);
        }
        timing->WriteNumber("Store Lease", kLeaseMs);
        timing->WriteNumber("Store Retry", 100);
        timing->WriteNumber("Store Retry Most", 500);
        timing.reset();
        if (previous != nullptr) {
            setenv("REVOVU_REGISTRY", saved.c_str(), 1);
        } else {
            unsetenv("REVOVU_REGISTRY");
        }
        reg::ResetConnection();
    }

    std::vector<std::string> directories_;
};

}  // namespace revovu::test
