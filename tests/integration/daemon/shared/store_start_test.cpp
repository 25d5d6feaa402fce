// What a daemon refuses before it serves with a shared store: a connection file that others
// can read, a database of a newer schema; and what it never logs: the password.
#include <sys/stat.h>

#include <fstream>

#include "shared_fixture.h"

namespace revovu::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class SharedStoreStart : public SharedStore {
  protected:
    // The daemon's exit status and log when it stops on its own within the time.
    std::pair<std::optional<int>, std::string> RunDaemon(Host& host,
                                                         const std::vector<std::string>& args) {
        host.StartDaemon(args);
        const std::optional<int> status = host.daemon().WaitForExit(std::chrono::seconds(20));
        return {status, host.daemon().Log()};
    }
};

TEST_F(SharedStoreStart, ConnectionFileOthersCanReadIsRefused) {
    Host& host = AddHost(1);
    const std::string file = host.directory() + "/store.conf";
    struct Case {
        mode_t mode;
        bool refused;
    };
    for (const Case c : {Case{0644, true}, Case{0640, true}, Case{0602, true}, Case{0600, false}}) {
        std::ofstream(file) << pg_->Conninfo() << "\n";
        chmod(file.c_str(), c.mode);
        if (c.refused) {
            const auto [status, log] = RunDaemon(host, {"--store-file", file});
            EXPECT_EQ(status, 1) << c.mode;
            EXPECT_THAT(log, HasSubstr("others may read or change it")) << log;
        } else {
            EXPECT_TRUE(host.StartDaemon({"--store-file", file})) << host.daemon().Log();
            host.daemon().Signal(SIGTERM);
            EXPECT_EQ(host.daemon().WaitForExit(std::chrono::seconds(20)), 0);
        }
    }
}

TEST_F(SharedStoreStart, PasswordNeverReachesTheLog) {
    Host& host = AddHost(1);
    // The test's server trusts its socket, so the password is taken and not needed.
    const std::string uri = "postgresql://revovu:Geheim-4711@/postgres?host=" + pg_->directory();
    ASSERT_TRUE(host.StartDaemon({"--store", uri})) << host.daemon().Log();
    const ProgramResult sent = host.Run({"send", "--to", "+4917012345", "through the shared store"},
                                        {"REVOVU_BUS_ADDRESS=" + host.bus().address()});
    EXPECT_EQ(sent.exitCode, 0) << sent.output;
    EXPECT_TRUE(host.daemon().WaitForLog("sent (1 part)", std::chrono::seconds(20)))
        << host.daemon().Log();
    host.daemon().Signal(SIGTERM);
    EXPECT_EQ(host.daemon().WaitForExit(std::chrono::seconds(20)), 0) << host.daemon().Log();
    EXPECT_THAT(host.daemon().Log(), HasSubstr("store: PostgreSQL database postgres"));
    EXPECT_THAT(host.daemon().Log(), Not(HasSubstr("Geheim")));
}

TEST_F(SharedStoreStart, DatabaseOfANewerSchemaIsRefused) {
    Host& host = AddHost(1);
    ASSERT_TRUE(StartDaemon(host)) << host.daemon().Log();
    host.daemon().Signal(SIGTERM);
    ASSERT_EQ(host.daemon().WaitForExit(std::chrono::seconds(20)), 0);
    PgClient db(pg_->Conninfo());
    EXPECT_EQ(db.Value("SELECT version FROM revovu.schema_version"), "1");
    db.Query("UPDATE revovu.schema_version SET version = 99");

    const auto [status, log] = RunDaemon(host, {"--store", pg_->Uri()});
    EXPECT_EQ(status, 1);
    EXPECT_THAT(log, HasSubstr("schema is version 99, newer than this daemon's 1")) << log;
}

}  // namespace
}  // namespace revovu::test
