// The graphical dialog backend, librevovu-qt.so.1, a library of its own so that the component
// never links Qt: opened at its first use, and only where a display exists. The library is
// searched as every plugin library is (platform/plugin_library.h), its override variable being
// REVOVU_QT_LIBRARY.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui_toolkit.h"

namespace revovu::ui {

inline constexpr const char* kGraphicalToolkitFileName = "librevovu-qt.so.1";
// What the component lends the backend: the window messages of the calling thread, which its
// GUI thread dispatches in Qt's loop and a thread waiting for a dialog dispatches meanwhile.
struct GraphicalToolkitHost {
    // Dispatches one pending window message of the calling thread; true when it did.
    bool (*dispatchOne)();
    // A descriptor readable while the calling thread has window messages waiting.
    int (*eventFd)();
};
// The library's one entry point: a new toolkit.
inline constexpr const char* kGraphicalToolkitEntry = "revovu_qt_toolkit_1";
using GraphicalToolkitEntry = Toolkit* (*)(const GraphicalToolkitHost* host);

// WAYLAND_DISPLAY or DISPLAY names a display, or QT_QPA_PLATFORM names a platform of Qt's own
// (offscreen, for one).
bool DisplayAvailable();

// The graphical toolkit, opened at the first call and kept; nullptr without a display or when
// the library or its entry point is missing (remembered: it is not tried again).
std::shared_ptr<Toolkit> GraphicalToolkit();

// Stands for the graphical toolkit until it is first asked something: then it opens it, and
// asks the headless toolkit instead when that cannot be done.
class DeferredGraphicalToolkit : public Toolkit {
  public:
    Answer MessageBox(const std::string& text, Buttons buttons, Icon icon,
                      const std::string& caption) override;
    PinAnswer AskPin(const std::string& prompt) override;
    PukAnswer AskPuk(const std::string& prompt) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void ShowModal(Form& form) override;
    void BringToFront(Form& form) override;
    int32_t TrackPopupMenu(const std::vector<MenuItem>& items) override;
    void ChangeTrayIcon(TrayIconChange change, const TrayIcon& icon) override;
    bool Graphical() const override { return true; }

  private:
    Toolkit& Target();
};

}  // namespace revovu::ui
