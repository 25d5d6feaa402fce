// One database shared by several processes: values persist, concurrent updates lose nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "platform/registry.h"
#include "temp_registry.h"

namespace revovu::reg {
namespace {

constexpr const char* kKey = "Software\\Ostrevan Software Engineering\\Parvela Velto Component";

class RegistryProcesses : public test::TempRegistry {
  protected:
    static std::string Peer() {
        const char* peer = std::getenv("REVOVU_REGISTRY_PEER");
        return peer ? peer : "";
    }
    void SetUp() override {
        test::TempRegistry::SetUp();
        if (Peer().empty()) {
            GTEST_SKIP() << "REVOVU_REGISTRY_PEER is not set (run through CTest)";
        }
    }
};

TEST_F(RegistryProcesses, ValuesPersistAcrossProcesses) {
    auto written = test::Run({Peer(), "set", kKey, "Log-File", "/var/log/com.log"});
    ASSERT_EQ(written.status, 0) << written.err;

    auto key = Key::Open(Root::LocalMachine, kKey);
    ASSERT_TRUE(key);
    std::string text;
    ASSERT_TRUE(key->ReadString("log-file", text));
    EXPECT_EQ(text, "/var/log/com.log");

    ASSERT_TRUE(key->WriteString("Ports", "COM1|COM2|"));
    auto read = test::Run({Peer(), "get", kKey, "PORTS"});
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, "COM1|COM2|");
}

// Both start on a database that does not exist yet, so they also race to create it.
TEST_F(RegistryProcesses, ConcurrentIncrementsLoseNothing) {
    constexpr int kEach = 500;
    std::vector<std::unique_ptr<test::Child>> peers;
    for (int i = 0; i < 2; ++i) {
        peers.push_back(std::make_unique<test::Child>(std::vector<std::string>{
            Peer(), "increment", kKey, "Outbox Index", std::to_string(kEach)}));
    }
    for (auto& peer : peers) {
        auto result = peer->Wait();
        EXPECT_EQ(result.status, 0) << result.err;
    }
    uint32_t total = 0;
    auto key = Key::Open(Root::LocalMachine, kKey);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->ReadNumber("Outbox Index", total));
    EXPECT_EQ(total, 2u * kEach);
}

// A forked child opens a connection of its own and leaves the parent's alone.
TEST_F(RegistryProcesses, ForkedChildUsesItsOwnConnection) {
    auto key = Key::Create(Root::LocalMachine, kKey);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->WriteNumber("Inbox Active", 1));

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        uint32_t active = 0;
        bool ok = key->ReadNumber("Inbox Active", active) && active == 1 &&
                  key->WriteNumber("Outbox Active", 1);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    uint32_t outbox = 0;
    EXPECT_TRUE(key->ReadNumber("Outbox Active", outbox));
    EXPECT_EQ(outbox, 1u);
    EXPECT_TRUE(key->WriteNumber("Inbox Active", 0));  // the parent's connection still works
}

}  // namespace
}  // namespace revovu::reg
