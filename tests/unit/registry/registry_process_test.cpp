// One database shared by several processes: values persist, concurrent updates lose nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "peer_process.h"
#include "platform/registry.h"
#include "registry_fixture.h"

namespace revovu::reg {
namespace {

constexpr const char* kKey = "Software\\Ostrevan Software Engineering\\Parvela Velto Component";

class RegistryProcesses : public test::RegistryTest {};

TEST_F(RegistryProcesses, ValuesPersistAcrossProcesses) {
    auto written = test::RunPeer({"set", kKey, "Log-File", "/var/log/com.log"});
    ASSERT_EQ(written.exitCode, 0) << written.output;

    auto key = Key::Open(Root::LocalMachine, kKey);
    ASSERT_TRUE(key);
    std::string text;
    ASSERT_TRUE(key->ReadString("log-file", text));
    EXPECT_EQ(text, "/var/log/com.log");

    ASSERT_TRUE(key->WriteString("Ports", "COM1|COM2|"));
    auto read = test::RunPeer({"get", kKey, "PORTS"});
    EXPECT_EQ(read.exitCode, 0);
    EXPECT_EQ(read.output, "COM1|COM2|");
}

// Both start on a database that does not exist yet, so they also race to create it.
TEST_F(RegistryProcesses, ConcurrentIncrementsLoseNothing) {
    constexpr int kEach = 500;
    std::vector<std::string> increment = {"increment", kKey, "Outbox Index", std::to_string(kEach)};
    for (const auto& result : test::RunPeersTogether({increment, increment})) {
        EXPECT_EQ(result.exitCode, 0) << result.output;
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
