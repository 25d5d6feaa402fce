// The tray icon and the popup menu of the Qt backend: QSystemTrayIcon where the desktop has a
// tray (nothing, and no error, where it has none) and QMenu. GUI thread only.
#pragma once

#include <QSystemTrayIcon>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui_toolkit.h"

class QMenu;

namespace revovu::ui::qt {

class TrayIcons {
  public:
    void Change(TrayIconChange change, const TrayIcon& icon);

  private:
    void Show(const TrayIcon& icon);

    std::map<uint32_t, std::unique_ptr<QSystemTrayIcon>> shown_;
};

// The entries as actions of the menu, each holding its command; command 0 is a separator.
void FillPopupMenu(QMenu& menu, const std::vector<MenuItem>& items);
// Shows the menu with its bottom right corner at the pointer; the command chosen, 0 when the
// menu was dismissed.
int32_t RunPopupMenu(const std::vector<MenuItem>& items);

}  // namespace revovu::ui::qt
