// Where the database lives, how it is created, and what a location that does not work gives.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "platform/registry.h"
#include "platform/registry_tree.h"
#include "registry_fixture.h"

namespace revovu::reg {
namespace {

class RegistryLocation : public test::RegistryTest {};

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST_F(RegistryLocation, DatabaseIsPrivateWhateverTheUmask) {
    mode_t old = umask(0);
    auto key = Key::Create(Root::LocalMachine, "Software\\Test");
    umask(old);
    ASSERT_TRUE(key) << StoreProblem();
    ASSERT_TRUE(key->WriteString("PIN", "protected"));
    EXPECT_EQ(DatabasePath(), databasePath());
    EXPECT_EQ(ModeOf(databasePath()), 0600u);
    EXPECT_EQ(ModeOf(databasePath() + "-wal"), 0600u);
    EXPECT_EQ(ModeOf(databasePath() + "-shm"), 0600u);
}

TEST_F(RegistryLocation, PerUserDefaultIsMadeUnderTheStateDirectory) {
    unsetenv("REVOVU_REGISTRY");
    const char* previous = getenv("XDG_STATE_HOME");
    std::string saved = previous ? previous : "";
    std::string state = directory() + "/state";
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    ResetConnection();
    // Root can write /var/lib/revovu if it exists; then that is the location.
    std::string expected = access("/var/lib/revovu", W_OK) == 0 ? "/var/lib/revovu/registry.db"
                                                                : state + "/revovu/registry.db";
    EXPECT_EQ(DatabasePath(), expected);
    if (expected != "/var/lib/revovu/registry.db") {
        EXPECT_TRUE(Key::Create(Root::LocalMachine, "Software\\Test")) << StoreProblem();
        EXPECT_EQ(ModeOf(state + "/revovu"), 0700u);
        EXPECT_EQ(ModeOf(expected), 0600u);
    }
    if (previous) {
        setenv("XDG_STATE_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_STATE_HOME");
    }
}

struct BadLocation {
    const char* name;
    std::string (*make)(const std::string& directory);
};

class UnusableLocation : public RegistryLocation,
                         public ::testing::WithParamInterface<BadLocation> {};

// Root ignores permission bits, so these locations fail for every user.
TEST_P(UnusableLocation, EveryOperationFailsCleanly) {
    std::string path = GetParam().make(directory());
    UseLocation(path);
    EXPECT_FALSE(Key::Create(Root::LocalMachine, "Software\\Test"));
    EXPECT_FALSE(Key::Open(Root::LocalMachine, ""));
    EXPECT_FALSE(DeleteKey(Root::LocalMachine, "Software\\Test"));
    EXPECT_FALSE(ReadTree(Root::LocalMachine, ""));
    std::string error;
    EXPECT_FALSE(ApplyEdits({{Edit::Kind::CreateKey, Root::LocalMachine, "Software", {}}}, error));
    EXPECT_FALSE(error.empty());
    std::string problem = StoreProblem();
    EXPECT_FALSE(problem.empty());
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableLocation,
    ::testing::Values(BadLocation{"missing_directory",
                                  [](const std::string& d) { return d + "/missing/registry.db"; }},
                      BadLocation{"below_a_regular_file",
                                  [](const std::string& d) {
                                      WriteFile(d + "/plain", "x");
                                      return d + "/plain/registry.db";
                                  }},
                      BadLocation{"a_directory", [](const std::string& d) { return d; }},
                      BadLocation{"not_a_database",
                                  [](const std::string& d) {
                                      WriteFile(d + "/notes.txt", std::string(4096, 'n'));
                                      return d + "/notes.txt";
                                  }},
                      BadLocation{"read_only_file_system",
                                  [](const std::string&) {
                                      return std::string("/proc/revovu-registry.db");
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistryLocation, ForeignFileIsLeftAsItWas) {
    std::string path = directory() + "/notes.txt";
    WriteFile(path, "not a database\n");
    UseLocation(path);
    EXPECT_FALSE(Key::Create(Root::LocalMachine, "Software"));
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "not a database\n");
}

TEST_F(RegistryLocation, KeyFromAWorkingStoreFailsAfterTheLocationBreaks) {
    auto key = Key::Create(Root::LocalMachine, "Software\\Test");
    ASSERT_TRUE(key);
    UseLocation(directory() + "/missing/registry.db");
    std::string text;
    EXPECT_FALSE(key->WriteString("Port", "COM1"));
    EXPECT_FALSE(key->ReadString("Port", text));
    EXPECT_TRUE(key->SubkeyNames().empty());
    // And works again once the location does.
    UseLocation(databasePath());
    EXPECT_TRUE(key->WriteString("Port", "COM1"));
}

}  // namespace
}  // namespace revovu::reg
