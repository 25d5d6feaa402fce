// Where the database lives, how it is created, and what a location that does not work gives.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/registry.h"
#include "platform/registry_tree.h"
#include "registry_fixture.h"

namespace revovu::reg {
namespace {

// These tests check which path the store picks, the permissions of what it creates, and what its
// calls return at a location that does not work. The location comes from environment variables, so
// a test changes them and then resets the connection, which makes the next call choose again.
// Reading and writing are kept apart: at the per-user default a missing database reads as an empty
// registry, and only a write creates it. Failures show as false results, with a one-line text from
// WriteProblem or the error of ApplyEdits.
class RegistryLocation : public test::RegistryTest {};

// Points the per-user default at a folder of the test's while it lives.
class StateHome {
  public:
    // REVOVU_REGISTRY must be cleared, as a location named there would be used instead of the
    // default. The reset comes last so that the next connection sees both changes.
    explicit StateHome(std::string path) : path_(std::move(path)) {
        if (const char* previous = getenv("XDG_STATE_HOME")) {
            saved_ = previous;
        }
        unsetenv("REVOVU_REGISTRY");
        setenv("XDG_STATE_HOME", path_.c_str(), 1);
        ResetConnection();
    }
    // An empty saved_ means the variable was not set before, so it is removed again rather than
    // left as an empty string. REVOVU_REGISTRY is not restored here; that is left to the fixture.
    ~StateHome() {
        if (saved_) {
            setenv("XDG_STATE_HOME", saved_->c_str(), 1);
        } else {
            unsetenv("XDG_STATE_HOME");
        }
    }
    // A copy's destructor would put the old variable back while the original still relies on the
    // new one.
    StateHome(const StateHome&) = delete;
    StateHome& operator=(const StateHome&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::optional<std::string> saved_;
};

// The mask drops the file type and keeps the permission and special bits, so results compare
// directly with values such as 0600. A missing file gives 0, which none of the expected modes
// equals.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST_F(RegistryLocation, DatabaseIsPrivateWhateverTheUmask) {
    // With no umask, each permission bit asked for at creation takes effect, so 0600 below has to
    // come from the store itself. The old mask returns before the first ASSERT, which could leave
    // the test early and keep the process-wide setting changed.
    mode_t old = umask(0);
    auto key = Key::Create(Root::LocalMachine, "Software\\Test");
    umask(old);
    ASSERT_TRUE(key) << StoreProblem();
    ASSERT_TRUE(key->WriteString("PIN", "protected"));
    EXPECT_EQ(DatabasePath(), databasePath());
    EXPECT_EQ(ModeOf(databasePath()), 0600u);
    // SQLite keeps recent writes and shared state in these side files while a write-ahead-log
    // database is open, so their modes matter as much as the database's.
    EXPECT_EQ(ModeOf(databasePath() + "-wal"), 0600u);
    EXPECT_EQ(ModeOf(databasePath() + "-shm"), 0600u);
}

TEST_F(RegistryLocation, PerUserDefaultIsMadeUnderTheStateDirectory) {
    const StateHome home(directory() + "/state");
    const std::string& state = home.path();
    // Root can write /var/lib/revovu if it exists; then that is the location.
    std::string expected = access("/var/lib/revovu", W_OK) == 0 ? "/var/lib/revovu/registry.db"
                                                                : state + "/revovu/registry.db";
    EXPECT_EQ(DatabasePath(), expected);
    // When the system-wide directory is writable, only the chosen path is checked, so the test
    // creates no key in a registry that may be in real use.
    if (expected != "/var/lib/revovu/registry.db") {
        EXPECT_TRUE(Key::Create(Root::LocalMachine, "Software\\Test")) << StoreProblem();
        EXPECT_EQ(ModeOf(state + "/revovu"), 0700u);
        EXPECT_EQ(ModeOf(expected), 0600u);
    }
}

// make runs inside the test because the temporary directory is not known when the cases are
// registered. It may also create files there before it returns the path.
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
    // Even the root, named by the empty path, cannot be opened here, unlike at a default location
    // whose database is merely missing.
    EXPECT_FALSE(Key::Open(Root::LocalMachine, ""));
    EXPECT_FALSE(DeleteKey(Root::LocalMachine, "Software\\Test"));
    EXPECT_FALSE(ReadTree(Root::LocalMachine, ""));
    std::string error;
    EXPECT_FALSE(ApplyEdits({{Edit::Kind::CreateKey, Root::LocalMachine, "Software", {}}}, error));
    EXPECT_FALSE(error.empty());
    std::string problem = WriteProblem();
    EXPECT_FALSE(problem.empty());
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
}

// The temporary stream closes at the end of the statement, so the text is on file before the store
// opens it.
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
                                      // The file needs some content, because SQLite accepts an
                                      // empty file as a new database.
                                      WriteFile(d + "/notes.txt", std::string(4096, 'n'));
                                      return d + "/notes.txt";
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// Reading makes neither the database nor its directory: until a write, a registry that is not
// there reads as an empty one.
TEST_F(RegistryLocation, ReadingMakesNothing) {
    const StateHome home(directory() + "/state");
    const std::string& state = home.path();
    // Where the system-wide directory is chosen instead, nothing is checked, since that registry
    // may already hold keys.
    if (DatabasePath() == state + "/revovu/registry.db") {
        EXPECT_EQ(StoreProblem(), "");
        EXPECT_TRUE(Key::Open(Root::LocalMachine, ""));
        EXPECT_FALSE(Key::Open(Root::LocalMachine, "Software"));
        auto tree = ReadTree(Root::LocalMachine, "");
        ASSERT_TRUE(tree);
        // The one entry is the root itself, which exists even without a database.
        EXPECT_EQ(tree->size(), 1u);
        EXPECT_FALSE(std::filesystem::exists(state));

        auto key = Key::Create(Root::LocalMachine, "Software\\Test");
        ASSERT_TRUE(key) << WriteProblem();
        EXPECT_TRUE(key->WriteString("Port", "COM1"));
        EXPECT_TRUE(std::filesystem::exists(state + "/revovu/registry.db"));
    }
}

// A database another process makes after this one found none is read from then on.
TEST_F(RegistryLocation, ADatabaseMadeMeanwhileIsRead) {
    // This read makes the process find no database, the state it must not hold on to once the
    // child has made one.
    EXPECT_FALSE(Key::Open(Root::LocalMachine, "Software"));
    EXPECT_FALSE(std::filesystem::exists(databasePath()));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto key = Key::Create(Root::LocalMachine, "Software");
        // _exit skips the destructors and exit handlers the child inherited, so it does not clean
        // up the parent's fixture. The exit status carries the result, as a gtest failure recorded
        // in the child would not reach the parent.
        _exit(key && key->WriteString("Port", "COM1") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string port;
    // There is no ResetConnection before this call: the store has to notice the new file by
    // itself.
    auto key = Key::Open(Root::LocalMachine, "Software");
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->ReadString("Port", port));
    EXPECT_EQ(port, "COM1");
}

// Where no database is and none can be made, reads see an empty registry and writes fail.
TEST_F(RegistryLocation, ADatabaseThatCannotBeMadeFailsOnWriting) {
    // Files cannot be created in /proc even by root, so this fails for every user.
    UseLocation("/proc/revovu-registry.db");
    EXPECT_FALSE(Key::Open(Root::LocalMachine, "Software"));
    EXPECT_FALSE(Key::Create(Root::LocalMachine, "Software\\Test"));
    std::string error;
    EXPECT_FALSE(ApplyEdits({{Edit::Kind::CreateKey, Root::LocalMachine, "Software", {}}}, error));
    EXPECT_NE(error.find("/proc/revovu-registry.db"), std::string::npos) << error;
    std::string problem = WriteProblem();
    EXPECT_NE(problem.find("/proc/revovu-registry.db"), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
}

TEST_F(RegistryLocation, ForeignFileIsLeftAsItWas) {
    std::string path = directory() + "/notes.txt";
    WriteFile(path, "not a database\n");
    UseLocation(path);
    // Create is a writing call, so it is the one that could alter the file; the contents are then
    // compared in full, including the final line break.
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
    // SubkeyNames has no way to report failure, so a broken store looks the same as a key without
    // subkeys.
    EXPECT_TRUE(key->SubkeyNames().empty());
    // And works again once the location does.
    UseLocation(databasePath());
    // The same handle is used without opening it again: each call goes to the location in force at
    // that moment.
    EXPECT_TRUE(key->WriteString("Port", "COM1"));
}

}  // namespace
}  // namespace revovu::reg
