// The Qt 6 Widgets backend: message boxes, the wait cursor, and every form of the dialog layer
// rendered as a dialog (the SIM dialogs among them). It may be called from any thread; every
// widget call runs on the GUI thread (ui/qt/gui_thread.h), and a caller waits there for the
// answer.
#pragma once

#include "ui/sim_dialogs.h"

namespace revovu::ui::qt {

class QtToolkit : public DialogToolkit {
  public:
    Answer MessageBox(const std::string& text, Buttons buttons, Icon icon,
                      const std::string& caption) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void ShowModal(Form& form) override;
    void BringToFront(Form& form) override;
};

}  // namespace revovu::ui::qt
