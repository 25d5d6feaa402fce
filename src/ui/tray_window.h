// The notification-area icon of the running component and its popup menu: the icon's events
// arrive as messages of a hidden window ("PVIMain") of the thread that made it, which also
// carries out the menu's commands; a right click while a command runs shows no second menu.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/message_queue.h"
#include "platform/ui_toolkit.h"

namespace revovu {
class CComponent;
}

namespace revovu::ui {

inline constexpr uint32_t kTrayIconId = 129;
// The icon's events: the icon's identifier in wparam, the mouse message in lparam.
inline constexpr uint32_t kTrayIconMessage = 32868;
inline constexpr intptr_t kLeftButtonDoubleClick = 0x0203;
inline constexpr intptr_t kRightButtonUp = 0x0205;
// Every few seconds the icon is sent again.
inline constexpr uint32_t kTimerMessage = 0x0113;

inline constexpr int32_t kConfigurationCommand = 2001;
inline constexpr int32_t kAboutCommand = 2002;
inline constexpr int32_t kInternetCommand = 2003;
// Only in the menu of a tray that owns the component.
inline constexpr int32_t kQuitCommand = 2004;

inline constexpr size_t kTipChars = 63;

// The tip text cut to what the icon takes.
std::string TrayTip(std::string_view text);

class TrayWindow {
  public:
    // Made on the thread that dispatches the icon's events; adds the icon.
    explicit TrayWindow(CComponent& component);
    // Removes the icon.
    ~TrayWindow();
    TrayWindow(const TrayWindow&) = delete;
    TrayWindow& operator=(const TrayWindow&) = delete;

    WindowHandle window() const { return window_; }
    const TrayIcon& icon() const { return icon_; }
    // While cleared, a right click shows no menu.
    void EnableMenu(bool enabled) { menuEnabled_ = enabled ? 1 : 0; }
    // With an action the menu ends with "Quit", which runs it on the tray's thread; an empty
    // one takes the entry away again.
    void SetQuit(std::function<void()> quit);

  private:
    intptr_t Handle(uint32_t message, intptr_t wparam, intptr_t lparam);
    void OnIconEvent(intptr_t mouseMessage);
    void ShowMenu();
    void CarryOut(int32_t command);
    void RunTimer();
    std::vector<MenuItem> PopupMenu();

    CComponent& component_;
    std::shared_ptr<Toolkit> toolkit_;
    TrayIcon icon_;
    std::atomic<int32_t> menuEnabled_ = 1;
    bool busy_ = false;
    std::mutex quitMutex_;
    std::function<void()> quit_;
    WindowHandle window_ = 0;
    std::mutex timerMutex_;
    std::condition_variable timerStop_;
    bool stopTimer_ = false;
    std::thread timer_;
};

}  // namespace revovu::ui
