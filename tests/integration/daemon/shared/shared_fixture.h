// Daemons as several hosts run them against one PostgreSQL store (see daemon_host.h); the
// store is a server the test starts (and skips without). Leases and pauses are short through
// the timing table.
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
#include "daemon_host.h"
#include "pg_client.h"
#include "pg_server.h"

namespace revovu::test {

inline constexpr int kLeaseMs = 1500;

using Host = DaemonHost;

class SharedStore : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!PgServer::Binaries()) {
            GTEST_SKIP() << "no PostgreSQL server programs (initdb, pg_ctl): install the "
                            "postgresql package or point REVOVU_PG_BIN at them";
        }
        pg_ = std::make_unique<PgServer>();
    }

    static std::string Revovu() {
        return std::string(std::getenv("REVOVU_BINARY_DIR")) + "/tools/cli/revovu";
    }

    // A host with its sims, answering at once unless delayed.
    Host& AddHost(int sims, int delayMs = 0) {
        hosts_.push_back(std::make_unique<Host>(
            Revovu(), hosts_.size(), sims, delayMs,
            std::vector<std::pair<std::string, uint32_t>>{
                {"Store Lease", kLeaseMs}, {"Store Retry", 100}, {"Store Retry Most", 500}}));
        return *hosts_.back();
    }
    bool StartDaemon(Host& host) { return host.StartDaemon({"--store", pg_->Uri()}); }

    // The texts every sim of the hosts took, with how often.
    std::map<std::string, int> SentTexts(const std::vector<Host*>& hosts) const {
        std::map<std::string, int> texts;
        for (const Host* host : hosts) {
            for (const auto& sim : host->sims()) {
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
    std::vector<std::unique_ptr<Host>> hosts_;  // the daemons stop before the server does
};

}  // namespace revovu::test
