/*
 * Keeps a notification-area icon in place and turns its mouse events into a menu and its commands.
 * The icon's callback and the timer thread do no work of their own: they post messages to the
 * hidden window, whose handler resends the icon, collects ended web openers, or shows the menu and
 * carries out the chosen command. The quit action and the timer's stop flag are guarded by
 * separate mutexes. Teardown depends on its order: timer joined, icon deleted, window destroyed.
 */
#include "ui/tray_window.h"

#include "platform/string_table.h"
#include "platform/timing.h"
#include "platform/utf8.h"
#include "ui/about_box.h"
#include "ui/configuration_dialog.h"
#include "ui/strings.h"
#include "ui/web_link.h"

namespace revovu::ui {
namespace {

const TimingConstant kTrayIconRefresh{"Tray Icon Refresh", 10000};

}  // namespace

std::string TrayTip(std::string_view text) {
    std::string tip;
    size_t characters = 0;
    ForEachCharacter(text, [&](char32_t c) {
        // Characters are counted, not bytes, so the cut never splits a UTF-8 sequence: of 70
        // characters the first 63 stay, an invalid one counting as one replacement character.
        if (characters++ < kTipChars) {
            AppendUtf8(tip, c == kInvalidUtf8 ? kReplacementCharacter : c);
        }
    });
    return tip;
}

TrayWindow::TrayWindow(CComponent& component)
    : component_(component),
      toolkit_(CurrentToolkit()),
      icon_{kTrayIconId, TrayTip(LoadString(kTrayTip)), {}} {
    window_ =
        CreateHiddenWindow("PVIMain", [this](uint32_t message, intptr_t wparam, intptr_t lparam) {
            return Handle(message, wparam, lparam);
        });
    // Captures the handle by value, not this, so the callback touches no member of the tray.
    icon_.onEvent = [window = window_](intptr_t mouseMessage) {
        PostMessage(window, kTrayIconMessage, kTrayIconId, mouseMessage);
    };
    toolkit_->ChangeTrayIcon(TrayIconChange::Add, icon_);
    // Started last, because the thread reads window_.
    timer_ = std::thread([this] { RunTimer(); });
}

TrayWindow::~TrayWindow() {
    {
        // Set under the lock, or the timer could test the flag, miss the notification and sleep a
        // whole period more.
        std::lock_guard lock(timerMutex_);
        stopTimer_ = true;
    }
    timerStop_.notify_all();
    // Joined before the window goes, so no tick is posted to a destroyed handle.
    timer_.join();
    toolkit_->ChangeTrayIcon(TrayIconChange::Delete, icon_);
    DestroyHiddenWindow(window_);
}

intptr_t TrayWindow::Handle(uint32_t message, intptr_t wparam, intptr_t lparam) {
    if (message == kTimerMessage) {
        toolkit_->ChangeTrayIcon(TrayIconChange::Modify, icon_);
        ReapWebOpeners();
    } else if (message == kTrayIconMessage && wparam == kTrayIconId) {
        OnIconEvent(lparam);
    }
    return 0;
}

void TrayWindow::OnIconEvent(intptr_t mouseMessage) {
    if (mouseMessage == kLeftButtonDoubleClick) {
        AboutBox about;
        RunModal(about);
    } else if (mouseMessage == kRightButtonUp && !busy_ && menuEnabled_ != 0) {
        ShowMenu();
    }
}

void TrayWindow::SetQuit(std::function<void()> quit) {
    std::lock_guard lock(quitMutex_);
    quit_ = std::move(quit);
}

std::vector<MenuItem> TrayWindow::PopupMenu() {
    std::vector<MenuItem> menu = {{kConfigurationCommand, LoadString(kMenuConfiguration)},
                                  {0, ""},
                                  {kAboutCommand, LoadString(kMenuAbout)},
                                  {kInternetCommand, LoadString(kMenuInternet)}};
    std::lock_guard lock(quitMutex_);
    if (quit_) {
        menu.push_back({0, ""});
        menu.push_back({kQuitCommand, LoadString(kMenuQuit)});
    }
    return menu;
}

void TrayWindow::ShowMenu() {
    busy_ = true;
    CarryOut(toolkit_->TrackPopupMenu(PopupMenu()));
    busy_ = false;
}

void TrayWindow::CarryOut(int32_t command) {
    switch (command) {
        case kConfigurationCommand:
            ConfigurationDialog(&component_, window_, kAllPages, nullptr);
            break;
        case kAboutCommand: {
            AboutBox about;
            RunModal(about);
            break;
        }
        case kInternetCommand:
            OpenWebAddress(VendorWebAddress());
            break;
        case kQuitCommand: {
            // Copied under the lock but run outside it, so the action may itself call SetQuit
            // without deadlock. It is empty if the action was taken away while the menu was open.
            std::function<void()> quit;
            {
                std::lock_guard lock(quitMutex_);
                quit = quit_;
            }
            if (quit) {
                quit();
            }
            break;
        }
        default:
            break;
    }
}

void TrayWindow::RunTimer() {
    std::unique_lock lock(timerMutex_);
    // wait_for returns the predicate's value: false after a full period posts a tick, true ends
    // the loop. A spurious wakeup posts nothing.
    while (!timerStop_.wait_for(lock, kTrayIconRefresh.Duration(), [this] { return stopTimer_; })) {
        PostMessage(window_, kTimerMessage, 1, 0);
    }
}

}  // namespace revovu::ui
