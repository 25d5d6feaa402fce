// The Qt 6 Widgets backend: message boxes, the wait cursor, and every form of the dialog layer
// rendered as a dialog (the SIM dialogs among them). It may be called from any thread; every
// widget call runs on the GUI thread (ui/qt/gui_thread.h), and a caller waits there for the
// answer.
#pragma once

#include <map>
#include <mutex>

#include "ui/qt/qt_tray.h"
#include "ui/sim_dialogs.h"

class QWidget;

namespace revovu::ui::qt {

class QtToolkit : public DialogToolkit {
  public:
    Answer MessageBox(const std::string& text, Buttons buttons, Icon icon,
                      const std::string& caption) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void ShowModal(Form& form) override;
    void BringToFront(Form& form) override;
    // ui/qt/qt_tray.cpp
    int32_t TrackPopupMenu(const std::vector<MenuItem>& items) override;
    void ChangeTrayIcon(TrayIconChange change, const TrayIcon& icon) override;

  private:
    // The window of the form shown last, the parent of a message box; nullptr for none.
    QWidget* FrontWindow();

    // The windows of the forms shown now, in the order they opened; GUI thread only.
    std::vector<std::pair<Form*, QWidget*>> shown_;
    // GUI thread only.
    TrayIcons trayIcons_;
};

}  // namespace revovu::ui::qt
