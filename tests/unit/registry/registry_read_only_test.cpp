// A database that this user may read but not write, in a directory the user may not write
// either: reads work, writes fail and change nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "as_nobody.h"
#include "platform/registry.h"
#include "platform/registry_tree.h"
#include "registry_fixture.h"

namespace revovu::reg {
namespace {

constexpr const char* kKey = "Software\\Ostrevan Software Engineering\\Parvela Velto Component";
using test::AsNobody;

std::set<std::string> FilesIn(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class ReadOnlyRegistry : public test::RegistryTest {
  protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "dropping to another user needs root";
        }
        auto key = Key::Create(Root::LocalMachine, kKey);
        ASSERT_TRUE(key) << StoreProblem();
        ASSERT_TRUE(key->WriteString("Ports", "COM1|"));
        ASSERT_TRUE(Key::Create(Root::LocalMachine, std::string(kKey) + "\\COM1"));
        ResetConnection();
        // What an owner does to let others read the configuration; its next use of the
        // registry passes the mode on to the files beside the database.
        ASSERT_EQ(chmod(databasePath().c_str(), 0644), 0);
        ASSERT_EQ(chmod(directory().c_str(), 0755), 0);
        ASSERT_TRUE(Key::Open(Root::LocalMachine, kKey));
        ResetConnection();
    }
};

TEST_F(ReadOnlyRegistry, ReadsWork) {
    std::string found = AsNobody([] {
        std::string problem = StoreProblem();
        if (!problem.empty()) {
            return "store problem: " + problem;
        }
        auto key = Key::Open(Root::LocalMachine, kKey);
        std::string ports;
        if (!key || !key->ReadString("Ports", ports) || ports != "COM1|") {
            return std::string("the value was not read");
        }
        if (key->SubkeyNames() != std::vector<std::string>{"COM1"}) {
            return std::string("the subkeys were not listed");
        }
        // Opening a key that is there needs no write.
        if (!Key::Create(Root::LocalMachine, kKey)) {
            return std::string("an existing key was not opened");
        }
        auto tree = ReadTree(Root::LocalMachine, "");
        return tree && !tree->empty() ? std::string() : std::string("the tree was not read");
    });
    EXPECT_EQ(found, "");
}

TEST_F(ReadOnlyRegistry, WritesFailAndChangeNothing) {
    auto before = FilesIn(directory());
    std::string found = AsNobody([] {
        std::string failures;
        auto key = Key::Open(Root::LocalMachine, kKey);
        if (!key) {
            return std::string("the key was not opened: ") + StoreProblem();
        }
        std::string error;
        const std::pair<const char*, bool> writes[] = {
            {"WriteString", key->WriteString("Ports", "COM2|")},
            {"WriteNumber", key->WriteNumber("Inbox Interval", 5)},
            {"DeleteValue", key->DeleteValue("Ports")},
            {"UpdateNumber",
             key->UpdateNumber("Outbox Index", [](std::optional<uint32_t>) { return 1u; })},
            {"Create", Key::Create(Root::LocalMachine, "Software\\New").has_value()},
            {"DeleteKey", DeleteKey(Root::LocalMachine, std::string(kKey) + "\\COM1")},
            {"ApplyEdits",
             ApplyEdits({{Edit::Kind::CreateKey, Root::LocalMachine, "Software\\New", {}}}, error)},
        };
        for (const auto& [name, succeeded] : writes) {
            if (succeeded) {
                failures += std::string(name) + " succeeded; ";
            }
        }
        if (error.find("read-only") == std::string::npos) {
            failures += "the import's error: " + error + "; ";
        }
        if (WriteProblem().find("read-only") == std::string::npos) {
            failures += "WriteProblem: " + WriteProblem() + "; ";
        }
        return failures;
    });
    EXPECT_EQ(found, "");
    EXPECT_EQ(FilesIn(directory()), before);
    std::string ports;
    ASSERT_TRUE(Key::Open(Root::LocalMachine, kKey)->ReadString("Ports", ports));
    EXPECT_EQ(ports, "COM1|");
    EXPECT_EQ(Key::Open(Root::LocalMachine, kKey)->SubkeyNames(), std::vector<std::string>{"COM1"});
    EXPECT_FALSE(Key::Open(Root::LocalMachine, "Software\\New"));
}

// Without the files beside the database a reader who may not write cannot read it; it is told
// why instead of being told that something tried to write.
TEST_F(ReadOnlyRegistry, MissingSideFilesAreNamed) {
    std::filesystem::remove(databasePath() + "-wal");
    std::filesystem::remove(databasePath() + "-shm");
    std::string found = AsNobody([] {
        std::string problem = StoreProblem();
        return problem.find("-shm") != std::string::npos ? std::string() : "problem: " + problem;
    });
    EXPECT_EQ(found, "");
}

}  // namespace
}  // namespace revovu::reg
