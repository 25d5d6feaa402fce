// The tray icon and its popup menu: the icon while the window lives, the menu and its busy
// guard, the configuration entry while a sheet is open, the About box and the web link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ui/about_box.h"
#include "ui/tray_window.h"
#include "ui/web_link.h"
#include "ui_fixture.h"

namespace revovu::test {
namespace {

// Posts to a real tray window the mouse messages its icon's backend would send, and judges the
// outcome by the scripted toolkit's transcript, where icon calls, menus and forms appear as lines
// in the order they happened. A test fills menuChoices and forms first, because the click that
// uses them runs the whole command before it returns. The opener tests go through a real child
// process instead: PATH leads to a fake program, which leaves its arguments in a file for the test
// to read. kMenu is the line of a menu without the Quit entry; with one, " - &Quit" follows it.
const std::string kMenu =
    "menu: &Configuration... - &About Parvela GSM/PCS &Ostrevan on the Internet";

class TrayWindow : public DialogTest {
  protected:
    TrayWindow() : path_(getenv("PATH") ? getenv("PATH") : "") {}
    // PATH belongs to the whole process, so without this a later test would look for its programs
    // in a fake directory.
    ~TrayWindow() override { setenv("PATH", path_.c_str(), 1); }

    // Pumps the calling thread's queue after posting, so it has to run on the thread that made the
    // tray.
    static void Click(WindowHandle window, intptr_t mouse) {
        PostMessage(window, ui::kTrayIconMessage, ui::kTrayIconId, mouse);
        ProcessMessages(std::chrono::milliseconds(0));
    }
    size_t Menus() {
        const std::vector<std::string> asked = toolkit_->Transcript();
        // Compares whole lines, so a menu that ends with the Quit entry is not counted.
        return static_cast<size_t>(std::count(asked.begin(), asked.end(), kMenu));
    }
    // A directory of fake openers that write their arguments to a file; PATH is only it.
    std::string FakeOpener(const std::string& name) {
        const std::string dir = registry_.dir() + "/bin";
        mkdir(dir.c_str(), 0700);
        const std::string program = dir + "/" + name;
        // The arguments go to a temporary name that is then renamed, so a reader never sees half a
        // file. mv needs its full path because PATH holds only the fakes. Each argument gets its
        // own line: "open" and an address give two. The stream is a temporary, closed at the end
        // of this statement, before anything runs the script.
        std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > " << Called()
                               << ".tmp\n/bin/mv " << Called() << ".tmp " << Called() << "\n";
        chmod(program.c_str(), 0700);
        setenv("PATH", dir.c_str(), 1);
        return program;
    }
    std::string Called() const { return registry_.dir() + "/called"; }
    std::string AwaitCalled() {
        // Gives the child up to 500 waits of 10 ms, about five seconds, to appear.
        for (int i = 0; i < 500; ++i) {
            std::ifstream file(Called());
            if (file) {
                std::stringstream text;
                text << file.rdbuf();
                return text.str();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "(not called)";
    }

    // Children of this process that ended and were never waited for.
    static size_t ZombieChildren() {
        size_t zombies = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            // The program name stands in parentheses and may itself hold spaces or a ')', so the
            // fields are read after the last one: "42 (a) b) Z 7" leaves " Z 7", state Z and
            // parent 7. Entries without such a line, or processes gone since the listing, are
            // skipped.
            if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) {
                continue;
            }
            std::istringstream fields(line.substr(line.rfind(')') + 1));
            char state = 0;
            pid_t parent = 0;
            fields >> state >> parent;
            zombies += state == 'Z' && parent == getpid() ? 1 : 0;
        }
        return zombies;
    }

    std::string path_;
};

TEST_F(TrayWindow, TheIconLivesWithTheWindowAndIsSentAgainEveryFewSeconds) {
    registry_.SetTiming("Tray Icon Refresh", 10);
    {
        ui::TrayWindow tray(component_);
        EXPECT_EQ(tray.icon().tip, "Parvela GSM/PCS");
        EXPECT_EQ(WindowCaption(tray.window()), "PVIMain");
        // Leaves as soon as the add and two refreshes are recorded, and after 100 rounds at the
        // latest.
        for (int i = 0; i < 100 && toolkit_->Transcript().size() < 3; ++i) {
            ProcessMessages(std::chrono::milliseconds(10));
        }
    }
    // Read after the tray's scope has closed, so the delete is in it: one add, at least two
    // modifies and one delete make the four lines.
    const std::vector<std::string> asked = toolkit_->Transcript();
    ASSERT_GE(asked.size(), 4u);
    EXPECT_EQ(asked.front(), "icon add: Parvela GSM/PCS");
    EXPECT_EQ(asked[1], "icon modify: Parvela GSM/PCS");
    EXPECT_EQ(asked.back(), "icon delete: Parvela GSM/PCS");
}

TEST_F(TrayWindow, TheBackendTellsOfAClickFromItsOwnThread) {
    ui::TrayWindow tray(component_);
    // The join ensures the event was delivered before the count, so zero menus means it was queued
    // and not handled on the foreign thread.
    std::thread([&] { tray.icon().onEvent(ui::kRightButtonUp); }).join();
    EXPECT_EQ(Menus(), 0u) << "on the tray's thread only";
    ProcessMessages(std::chrono::milliseconds(0));
    EXPECT_EQ(Menus(), 1u);
}

TEST_F(TrayWindow, OnlyATrayThatOwnsTheComponentEndsItsMenuWithQuit) {
    ui::TrayWindow tray(component_);
    int quits = 0;
    tray.SetQuit([&] { ++quits; });
    toolkit_->menuChoices = {ui::kQuitCommand};
    Click(tray.window(), ui::kRightButtonUp);
    EXPECT_EQ(quits, 1);
    tray.SetQuit({});
    // The script picks Quit again although the menu no longer offers it, and the count must still
    // stay at 1.
    toolkit_->menuChoices = {ui::kQuitCommand};
    Click(tray.window(), ui::kRightButtonUp);
    EXPECT_EQ(quits, 1) << "no entry, no quitting";
    EXPECT_EQ(toolkit_->Transcript(),
              (std::vector<std::string>{"icon add: Parvela GSM/PCS", kMenu + " - &Quit", kMenu}));
}

TEST_F(TrayWindow, ARightClickWhileTheMenusSheetIsOpenShowsNoSecondMenu) {
    component_.SyncInit();
    ui::TrayWindow tray(component_);
    toolkit_->menuChoices = {ui::kConfigurationCommand};
    // The step runs while the sheet is open and pumps messages inside the first menu's command,
    // which is when the guard has to hold.
    toolkit_->forms = {
        {[&](ui::Form&) { Click(tray.window(), ui::kRightButtonUp); }, act::Cancel()}};
    Click(tray.window(), ui::kRightButtonUp);
    EXPECT_EQ(toolkit_->Transcript(),
              (std::vector<std::string>{"icon add: Parvela GSM/PCS", kMenu, "form: Settings"}));
    Click(tray.window(), ui::kRightButtonUp);  // dismissed
    EXPECT_EQ(Menus(), 2u) << "the guard ends with the command";
    tray.EnableMenu(false);
    Click(tray.window(), ui::kRightButtonUp);
    Click(tray.window(), ui::kLeftButtonDoubleClick + 1);
    // Posted by hand because Click sends only the tray's own icon id.
    PostMessage(tray.window(), ui::kTrayIconMessage, ui::kTrayIconId + 1, ui::kRightButtonUp);
    ProcessMessages(std::chrono::milliseconds(0));
    EXPECT_EQ(Menus(), 2u);
}

TEST_F(TrayWindow, TheConfigurationEntryBringsASheetOpenedByAHostToTheFront) {
    component_.SyncInit();
    ui::TrayWindow tray(component_);
    toolkit_->menuChoices = {ui::kConfigurationCommand};
    // Here the sheet is opened by OpenSettings and not from the menu, so the menu guard is free:
    // the click shows the menu, and its entry finds a sheet already open.
    toolkit_->forms = {
        {[&](ui::Form&) { Click(tray.window(), ui::kRightButtonUp); }, act::Cancel()}};
    EXPECT_EQ(OpenSettings(), REVOVU_OK);
    EXPECT_EQ(toolkit_->Transcript(),
              (std::vector<std::string>{"icon add: Parvela GSM/PCS", "form: Settings", kMenu,
                                        "front: Settings"}));
}

TEST_F(TrayWindow, ADoubleClickAndTheAboutEntryShowTheAboutBox) {
    ui::TrayWindow tray(component_);
    toolkit_->menuChoices = {ui::kAboutCommand};
    toolkit_->forms = {
        {act::ExpectText("icon", "revovu"),
         act::ExpectText("maker", "Ostrevan Software Engineering, " + ui::VendorWebAddress()),
         act::Ok()}};
    // The double click opens the box directly, so its form comes before the menu line in the
    // transcript.
    Click(tray.window(), ui::kLeftButtonDoubleClick);
    Click(tray.window(), ui::kRightButtonUp);
    EXPECT_EQ(toolkit_->Transcript(),
              (std::vector<std::string>{"icon add: Parvela GSM/PCS", "form: About Parvela GSM/PCS",
                                        kMenu, "form: About Parvela GSM/PCS"}));
}

TEST_F(TrayWindow, TheWebEntryStartsTheDesktopsOpenerWithTheAddress) {
    FakeOpener("xdg-open");
    ui::TrayWindow tray(component_);
    toolkit_->menuChoices = {ui::kInternetCommand};
    Click(tray.window(), ui::kRightButtonUp);
    EXPECT_EQ(AwaitCalled(), ui::VendorWebAddress() + "\n");
}

TEST_F(TrayWindow, TheOpenerTakesTheAddressAsOneArgumentAndIsCollectedWhenItEnds) {
    FakeOpener("xdg-open");
    const std::string marker = registry_.dir() + "/a-shell-ran";
    // A shell given this text would run touch through the semicolon, the $(...) or the backquotes
    // and so create the marker.
    const std::string address = "https://example.org/?q=1;touch " + marker + "&r=$(touch " +
                                marker + ")`touch " + marker + "`";
    ASSERT_TRUE(ui::OpenWebAddress(address));
    EXPECT_EQ(AwaitCalled(), address + "\n");
    // The script renames its file before it exits, so the opener may still be running once the
    // file is seen; this polls until none is left to collect.
    for (int i = 0; i < 500 && ui::ReapWebOpeners() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(ui::ReapWebOpeners(), 0u);
    // Asks the system itself, since an opener dropped from the count without being waited for
    // would still show here.
    EXPECT_EQ(ZombieChildren(), 0u);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(TrayWindow, WithoutXdgOpenGioOpensTheAddress) {
    FakeOpener("gio");
    EXPECT_TRUE(ui::OpenWebAddress("https://example.org/a b"));
    EXPECT_EQ(AwaitCalled(), "open\nhttps://example.org/a b\n") << "one argument, no shell";
}

TEST_F(TrayWindow, WithoutAnOpenerTheWebEntryDoesNothingAndSaysNothing) {
    // This directory holds no opener, as FakeOpener puts its programs in the bin directory below
    // it.
    setenv("PATH", registry_.dir().c_str(), 1);
    EXPECT_FALSE(ui::OpenWebAddress(ui::VendorWebAddress()));
    ui::TrayWindow tray(component_);
    toolkit_->menuChoices = {ui::kInternetCommand};
    Click(tray.window(), ui::kRightButtonUp);
    EXPECT_EQ(toolkit_->Transcript(),
              (std::vector<std::string>{"icon add: Parvela GSM/PCS", kMenu}));
}

}  // namespace
}  // namespace revovu::test
