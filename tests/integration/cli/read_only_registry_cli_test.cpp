// revovu run by a user who may read the registry but not write it (nor its directory): the
// commands that only read work, those that write fail with exit status 1 and change nothing.
#include <sys/stat.h>
#include <unistd.h>

#include "cli_fixture.h"

namespace revovu::test {
namespace {

constexpr const char* kSetpriv = "/usr/bin/setpriv";

class ReadOnlyRegistryCli : public CliOnSim {
  protected:
    void SetUp() override {
        if (geteuid() != 0 || access(kSetpriv, X_OK) != 0) {
            GTEST_SKIP() << "running as another user needs root and setpriv";
        }
        ASSERT_EQ(Run({"port", "add", "COM7", "--no-test", "--own-number", "+4917000007"}).exitCode,
                  0);
        ASSERT_EQ(Run({"service", "add", "Sms", "--port", "COM7"}).exitCode, 0);
        reg::ResetConnection();
        // What an owner does to let others read the configuration; its next use of the
        // registry passes the mode on to the files beside the database.
        ASSERT_EQ(chmod(registry_.path().c_str(), 0644), 0);
        ASSERT_EQ(chmod(registry_.dir().c_str(), 0755), 0);
        ASSERT_EQ(Run({"config", "get"}).exitCode, 0);
    }

    static ProgramResult AsNobody(const Args& args) {
        Args argv = {kSetpriv, "--reuid=65534", "--regid=65534", "--clear-groups", Revovu()};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv);
    }
};

TEST_F(ReadOnlyRegistryCli, ReadingCommandsWork) {
    const std::string componentKey = std::string("HKLM\\") + kComponentKey;
    const std::pair<Args, std::string> cases[] = {
        {{"reg", "get", componentKey, "Ports"}, "COM7|"},
        {{"reg", "export"}, "[HKEY_LOCAL_MACHINE\\" + std::string(kComponentKey) + "\\COM7]"},
        {{"port", "list"}, "COM7"},
        {{"port", "show", "COM7"}, "+4917000007"},
        {{"service", "list"}, "Sms"},
        {{"config", "get"}, "Inbox Interval"},
    };
    for (const auto& [args, shown] : cases) {
        ProgramResult run = AsNobody(args);
        EXPECT_EQ(run.exitCode, 0) << args[0] << " " << args[1] << ": " << run.output;
        EXPECT_NE(run.output.find(shown), std::string::npos)
            << args[0] << " " << args[1] << ": " << run.output;
    }
}

TEST_F(ReadOnlyRegistryCli, WritingCommandsFailAndChangeNothing) {
    const std::string before = Run({"reg", "export"}).out;
    std::ofstream(registry_.dir() + "/edit.reg")
        << "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\New]\n";
    const std::string componentKey = std::string("HKLM\\") + kComponentKey;
    const Args cases[] = {
        {"reg", "set", componentKey, "Ports", "--string", "COM8|"},
        {"reg", "delete", componentKey, "Ports"},
        {"reg", "import", registry_.dir() + "/edit.reg"},
        {"port", "remove", "COM7"},
        {"port", "add", "COM8", "--no-test"},
        {"service", "add", "Other", "--port", "COM7"},
        {"config", "set", "inbox-interval", "45"},
    };
    for (const Args& args : cases) {
        ProgramResult run = AsNobody(args);
        EXPECT_EQ(run.exitCode, 1) << args[0] << " " << args[1] << ": " << run.output;
        EXPECT_NE(run.output.find("revovu: "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("the registry is read-only"), std::string::npos) << run.output;
    }
    EXPECT_EQ(Run({"reg", "export"}).out, before);
}

}  // namespace
}  // namespace revovu::test
