// revovu tray: the component run with its icon in the desktop's tray, whose menu gains "Quit",
// until that is chosen or SIGINT or SIGTERM arrives.
#include <atomic>
#include <iostream>
#include <string>

#include "command.h"
#include "desktop_command.h"
#include "host_session.h"
#include "revovu/revovu.h"

namespace revovu::cli {
namespace {

std::atomic<bool> g_quit{false};

void OnQuit() {
    g_quit = true;
}

void Run() {
    if (!DisplayOrHint("tray", "without one, \"revovu daemon\" runs the component")) {
        return;
    }
    HostSession session({}, DialogsOn::Desktop);
    for (const std::string& report : session.startReports()) {
        std::cerr << "revovu: " << report << "\n";
    }
    if (PVXTrayIcon(1, OnQuit) != REVOVU_OK) {
        std::cerr << "revovu: the component did not start\n";
        ExitWith(1);
        return;
    }
    session.WaitUntil([] { return g_quit.load(); });
    PVXTrayIcon(0, nullptr);
}

void Setup(CLI::App& app) {
    auto* tray = app.add_subcommand(
        "tray", "Run the component with its icon in the desktop's tray until \"Quit\" or SIGTERM");
    tray->callback(Run);
}

CommandRegistration registration("tray", Setup);

}  // namespace
}  // namespace revovu::cli
