#include "api/tray_icon.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/registry.h"
#include "platform/timing.h"
#include "platform/ui_toolkit.h"
#include "ui/tray_window.h"

namespace revovu::api {
namespace {

constexpr const char* kTrayIconValue = "Tray Icon";

// A plain pointer: the icon is removed explicitly, at the latest at the unload and before the
// component goes.
std::mutex g_trayMutex;
ui::TrayWindow* g_tray = nullptr;

// Without the value the icon shows wherever the dialogs are the desktop's, as the component
// always showed it; a terminal or a service has no tray to show it in.
bool TrayIconConfigured() {
    uint32_t wanted = 0;
    const std::optional<reg::Key> key = reg::Key::Open(reg::Root::LocalMachine, kComponentKey);
    if (key && key->ReadNumber(kTrayIconValue, wanted)) {
        return wanted != 0;
    }
    return ui::GraphicalToolkitInUse();
}

}  // namespace

void MakeTrayIcon(CComponent& component) {
    std::lock_guard lock(g_trayMutex);
    if (g_tray == nullptr) {
        g_tray = new ui::TrayWindow(component);
        // At the process's end the icon goes before the backend that shows it: registered
        // after the icon was added (and so after the backend was loaded), this runs first.
        static const bool removedAtExit = std::atexit(RemoveTrayIcon) == 0;
        (void)removedAtExit;
    }
}

void MakeConfiguredTrayIcon(CComponent& component) {
    if (TrayIconConfigured()) {
        MakeTrayIcon(component);
    }
}

void SetTrayQuit(std::function<void()> quit) {
    std::lock_guard lock(g_trayMutex);
    if (g_tray != nullptr) {
        g_tray->SetQuit(std::move(quit));
    }
}

void RemoveTrayIcon() {
    ui::TrayWindow* tray = nullptr;
    {
        std::lock_guard lock(g_trayMutex);
        tray = std::exchange(g_tray, nullptr);
    }
    delete tray;
}

}  // namespace revovu::api
