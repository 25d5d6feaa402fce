/*
 * Gives the toolkit its tray icons and popup menu. Both QtToolkit methods pass their work to the
 * GUI thread and return when it is done; there TrayIcons keeps one QSystemTrayIcon per icon id,
 * and RunPopupMenu builds a new menu for each call. Clicks go the other way, from Qt through the
 * icon's onEvent.
 */
#include "ui/qt/qt_tray.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include "ui/qt/gui_thread.h"
#include "ui/qt/product_icon.h"
#include "ui/qt/qt_text.h"
#include "ui/qt/qt_toolkit.h"
#include "ui/tray_window.h"

namespace revovu::ui::qt {
namespace {

// A click as the tray window understands it: a right click opens the menu, a double click
// the About box; a single left click means nothing.
void TellOfClick(const TrayIcon& icon, QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Context) {
        icon.onEvent(kRightButtonUp);
    } else if (reason == QSystemTrayIcon::DoubleClick) {
        icon.onEvent(kLeftButtonDoubleClick);
    }
}

}  // namespace

void TrayIcons::Change(TrayIconChange change, const TrayIcon& icon) {
    switch (change) {
        case TrayIconChange::Add:
        case TrayIconChange::Modify:
            Show(icon);  // a tray that came after the icon was added gets it now
            break;
        case TrayIconChange::Delete:
            // Destroying the QSystemTrayIcon takes it off the tray; an unknown id erases nothing.
            shown_.erase(icon.id);
            break;
    }
}

void TrayIcons::Show(const TrayIcon& icon) {
    auto shown = shown_.find(icon.id);
    if (shown == shown_.end()) {
        // Nothing is stored without a tray, so the next Add or Modify of this id tries again.
        if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            return;
        }
        auto tray = std::make_unique<QSystemTrayIcon>(ProductIcon());
        // The lambda keeps its own copy of the icon, because clicks come long after the caller's
        // reference has gone.
        QObject::connect(
            tray.get(), &QSystemTrayIcon::activated,
            [icon](QSystemTrayIcon::ActivationReason reason) { TellOfClick(icon, reason); });
        shown = shown_.emplace(icon.id, std::move(tray)).first;
        shown->second->show();
    }
    shown->second->setToolTip(ToQt(icon.tip));
}

void FillPopupMenu(QMenu& menu, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        if (item.command == 0) {
            menu.addSeparator();
        } else {
            menu.addAction(ToQt(item.text))->setData(item.command);
        }
    }
}

int32_t RunPopupMenu(const std::vector<MenuItem>& items) {
    QMenu menu;
    FillPopupMenu(menu, items);
    const QSize size = menu.sizeHint();
    // The position is the menu's top left corner: with the pointer at (1900, 1060) and a menu of
    // 200 by 120, it opens at (1700, 940).
    const QAction* chosen =
        menu.exec(QCursor::pos() - QPoint(size.width(), size.height()));  // Qt keeps it on screen
    // 0 can stand for a dismissed menu because FillPopupMenu makes no action for command 0.
    return chosen != nullptr ? chosen->data().toInt() : 0;
}

int32_t QtToolkit::TrackPopupMenu(const std::vector<MenuItem>& items) {
    int32_t chosen = 0;
    RunOnGuiThread([&] { chosen = RunPopupMenu(items); });
    return chosen;
}

void QtToolkit::ChangeTrayIcon(TrayIconChange change, const TrayIcon& icon) {
    RunOnGuiThread([&] { trayIcons_.Change(change, icon); });
}

}  // namespace revovu::ui::qt
