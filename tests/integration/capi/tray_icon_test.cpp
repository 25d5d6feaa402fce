// The component's tray icon seen from the C host: made on the host's thread by a start when
// the component value "Tray Icon" asks for it (or, without it, on a desktop), or when the host
// asks, kept through a stop and removed when the host asks.
// The icon's window is seen by its refresh, a message of the host's thread at every period.
#include <cstdlib>
#include <optional>
#include <string>

#include "c_host_fixture.h"

namespace revovu::test {
namespace {

class TrayIconOfTheHost : public CHostOnSim {
  protected:
    TrayIconOfTheHost() { registry_.SetTiming("Tray Icon Refresh", 20); }

    static int Dispatched(const HostRun& run, size_t n) {
        return run.Step("dispatched", n).value("count", -1);
    }
};

TEST_F(TrayIconOfTheHost, AStartMakesItOnlyWhenTheSettingsAskAndAStopKeepsIt) {
    HostRun without = RunHost({"init", "dispatched", "300", "exit"});
    ASSERT_EQ(without.exitCode(), 0) << without.output();
    EXPECT_EQ(Dispatched(without, 0), 0) << without.output();

    SetNumber("Tray Icon", 1);
    HostRun with = RunHost({"init", "dispatched", "300", "exit", "dispatched", "300"});
    ASSERT_EQ(with.exitCode(), 0) << with.output();
    EXPECT_GE(Dispatched(with, 0), 3) << with.output();
    EXPECT_GE(Dispatched(with, 1), 3) << "the icon stays through a stop: " << with.output();
}

TEST_F(TrayIconOfTheHost, AHostAsksForItOnceTheComponentRunsAndRemovesItBeforeItEnds) {
    HostRun run = RunHost({"tray", "1", "dispatched", "200", "init", "tray", "1", "dispatched",
                           "300", "tray", "0", "dispatched", "200", "exit"});
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    EXPECT_EQ(run.Step("tray", 0)["rc"], 5) << "not initialised";
    EXPECT_EQ(Dispatched(run, 0), 0);
    EXPECT_EQ(run.Step("tray", 1)["rc"], 0);
    EXPECT_GE(Dispatched(run, 1), 3) << run.output();
    EXPECT_EQ(run.Step("tray", 2)["rc"], 0);
    EXPECT_EQ(Dispatched(run, 2), 0) << run.output();
}

// The host's process on the platform that draws nowhere, with the toolkit it would choose on a
// desktop (the Qt backend where the build has it).
class OnTheOffscreenDesktop {
  public:
    OnTheOffscreenDesktop() {
        if (const char* chosen = getenv("REVOVU_TOOLKIT")) {
            toolkit_ = chosen;
        }
        unsetenv("REVOVU_TOOLKIT");
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    ~OnTheOffscreenDesktop() {
        unsetenv("QT_QPA_PLATFORM");
        if (toolkit_) {
            setenv("REVOVU_TOOLKIT", toolkit_->c_str(), 1);
        }
    }

  private:
    std::optional<std::string> toolkit_;
};

// A host that leaves the icon to the process's end: the icon goes while the backend is still
// there.
TEST_F(TrayIconOfTheHost, AtTheProcessEndTheIconGoesBeforeTheBackend) {
    SetNumber("Tray Icon", 1);
    OnTheOffscreenDesktop desktop;
    HostRun run = RunHost({"init", "dispatched", "100", "exit"});
    EXPECT_EQ(run.exitCode(), 0) << run.output();
    EXPECT_EQ(run.output().find("Sanitizer"), std::string::npos) << run.output();
}

// Without the value a start on a desktop shows the icon, as a start always did; 0 turns it off.
TEST_F(TrayIconOfTheHost, WithoutTheValueAStartOnADesktopShowsIt) {
    OnTheOffscreenDesktop desktop;
    HostRun shown = RunHost({"init", "dispatched", "300", "exit"});
    ASSERT_EQ(shown.exitCode(), 0) << shown.output();
    EXPECT_GE(Dispatched(shown, 0), 3) << shown.output();

    SetNumber("Tray Icon", 0);
    HostRun off = RunHost({"init", "dispatched", "300", "exit"});
    ASSERT_EQ(off.exitCode(), 0) << off.output();
    EXPECT_EQ(Dispatched(off, 0), 0) << off.output();
}

}  // namespace
}  // namespace revovu::test
