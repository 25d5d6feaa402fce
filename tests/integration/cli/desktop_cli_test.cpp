// The commands for the desktop: revovu config without a subcommand and revovu tray say what to
// use without a display and start nothing; revovu tray runs the component as configured (with
// the Qt backend on its offscreen platform, which has no tray) until SIGTERM, and stops it as a
// host does.
#include "child_process.h"
#include "cli_fixture.h"

namespace revovu::test {
namespace {

class DesktopCommand : public CliOnSim {
  protected:
    DesktopCommand() {
        for (const char* display :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "REVOVU_TOOLKIT"}) {
            if (const char* value = getenv(display)) {
                saved_.emplace_back(display, value);
            }
            unsetenv(display);
        }
    }
    ~DesktopCommand() override {
        unsetenv("QT_QPA_PLATFORM");
        for (const auto& [name, value] : saved_) {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }

    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(DesktopCommand, WithoutADisplayItSaysWhatToUseAndStartsNothing) {
    SimProcess& sim = ConfiguredSim();
    const size_t commandsBefore = sim.Commands().size();
    const std::pair<Args, std::string> cases[] = {
        {{"config"},
         "revovu config: no display (neither DISPLAY, WAYLAND_DISPLAY nor QT_QPA_PLATFORM is "
         "set); without one, \"revovu config get|set\", \"revovu port ...\" and \"revovu "
         "service ...\" change the same settings\n"},
        {{"tray"},
         "revovu tray: no display (neither DISPLAY, WAYLAND_DISPLAY nor QT_QPA_PLATFORM is "
         "set); without one, \"revovu daemon\" runs the component\n"},
    };
    for (const auto& [args, hint] : cases) {
        SCOPED_TRACE(args[0]);
        CliRun run = Run(args);
        EXPECT_EQ(run.exitCode, 3);
        EXPECT_EQ(run.err, hint);
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(sim.Commands().size(), commandsBefore) << "no component started";
}

TEST_F(DesktopCommand, TrayRunsTheComponentUntilSigtermAndStopsItAsAHostDoes) {
    SimProcess& sim = ConfiguredSim();
    ASSERT_EQ(Run({"config", "set", "inbox-active", "on"}).exitCode, 0);
    ASSERT_EQ(Run({"config", "set", "inbox-interval", "1"}).exitCode, 0);
    ASSERT_EQ(Component("Outbox Index"), std::nullopt);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);  // the Qt backend, with no tray there
    ChildProcess tray({Revovu(), "tray"}, File("tray.log"));
    EXPECT_TRUE(WaitForCommand(sim, "AT+CMGL", 2)) << "the inbox spooler polls: " << tray.Log();
    EXPECT_FALSE(tray.WaitForExit(std::chrono::milliseconds(0))) << tray.Log();

    tray.Signal(SIGTERM);
    EXPECT_EQ(tray.WaitForExit(std::chrono::seconds(20)), 0) << tray.Log();
    EXPECT_EQ(tray.Log().find("Sanitizer"), std::string::npos) << tray.Log();
    EXPECT_EQ(Component("Outbox Index"), 0u) << "the stop saved the settings";
    EXPECT_EQ(Component("Inbox Active"), 1u) << "as they were in force";
}

}  // namespace
}  // namespace revovu::test
