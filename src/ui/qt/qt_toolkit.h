// The Qt 6 Widgets backend: message boxes, the wait cursor, and every form of the dialog layer
// rendered as a dialog (the SIM dialogs among them). It may be called from any thread; every
// widget call runs on the GUI thread (ui/qt/gui_thread.h), and a caller waits there for the
// answer.
#pragma once

#include "ui/qt/qt_tray.h"
#include "ui/sim_dialogs.h"

namespace revovu::ui::qt {

class QtToolkit : public DialogToolkit {
  public:
    bool Graphical() const override { return true; }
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
    // GUI thread only.
    TrayIcons trayIcons_;
};

}  // namespace revovu::ui::qt
