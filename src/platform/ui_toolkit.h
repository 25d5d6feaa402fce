// The few things the component asks of a user interface: message boxes, the PIN and PUK
// dialogs, the wait cursor, and for the dialog layer (src/ui) its forms shown modally, the
// tray icon and its popup menu. The backend is chosen at run time: the headless one (every
// dialog ends as cancelled, every message box with its default answer), the console, a
// scripted one for tests, or the graphical one. By default it is the graphical one where a
// display exists and the headless one elsewhere; REVOVU_TOOLKIT=headless|console|qt chooses.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace revovu::ui {

enum class Buttons { Ok, YesNo };
enum class Icon { Information, Question, Warning, Error };
enum class Answer { Ok, Cancel, Yes, No };

struct PinAnswer {
    bool ok = false;
    std::string pin;
    bool save = true;
};

struct PukAnswer {
    bool ok = false;
    std::string puk;
    std::string newPin;
    bool save = true;
};

// A sheet, wizard or dialog of the dialog layer (src/ui/form.h): pages of controls that a
// backend renders and the person changes.
class Form;

// One entry of a popup menu; command 0 is a separator.
struct MenuItem {
    int32_t command = 0;
    std::string text;
};

enum class TrayIconChange { Add, Modify, Delete };

struct TrayIcon {
    uint32_t id = 0;
    std::string tip;
    // What the backend tells of a click on the icon, from any thread: the mouse message (a
    // right button's release, a left double click). It reaches the icon's owner as a window
    // message, so a backend in a library of its own needs none of the component's queues.
    std::function<void(intptr_t mouseMessage)> onEvent;
};

class Toolkit {
  public:
    virtual ~Toolkit() = default;
    // An empty caption is the application's name.
    virtual Answer MessageBox(const std::string& text, Buttons buttons, Icon icon,
                              const std::string& caption) = 0;
    // The PIN dialog: a PIN field, a "Save:" check box and the prompt.
    virtual PinAnswer AskPin(const std::string& prompt) = 0;
    // The PUK dialog: PUK, new PIN and its confirmation, "Save:", the prompt. A backend gives
    // ok only with a new PIN that equals its confirmation.
    virtual PukAnswer AskPuk(const std::string& prompt) = 0;
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}

    // Shows the form modally on the calling thread (opening it and passing on what the person
    // does) and returns once it has closed. A backend that shows no forms leaves it unopened:
    // it counts as cancelled.
    virtual void ShowModal(Form& form) { (void)form; }
    // Brings a form that ShowModal shows, maybe on another thread, to the front.
    virtual void BringToFront(Form& form) { (void)form; }
    // Shows the menu at the pointer; the command chosen, 0 when it was dismissed.
    virtual int32_t TrackPopupMenu(const std::vector<MenuItem>& items) {
        (void)items;
        return 0;
    }
    // Adds, refreshes or removes the notification-area icon, where the desktop has one.
    virtual void ChangeTrayIcon(TrayIconChange change, const TrayIcon& icon) {
        (void)change, (void)icon;
    }
    // A desktop's toolkit: there the component shows its tray icon unless told not to.
    virtual bool Graphical() const { return false; }
};

// No one to ask: dialogs are cancelled, message boxes give their default (Ok, or Yes).
class HeadlessToolkit : public Toolkit {
  public:
    Answer MessageBox(const std::string& text, Buttons buttons, Icon icon,
                      const std::string& caption) override;
    PinAnswer AskPin(const std::string& prompt) override;
    PukAnswer AskPuk(const std::string& prompt) override;
};

// Asks on the controlling terminal (/dev/tty), secrets without echo; behaves as the headless
// toolkit when there is no terminal. Forms are not shown on a terminal.
class ConsoleToolkit : public Toolkit {
  public:
    Answer MessageBox(const std::string& text, Buttons buttons, Icon icon,
                      const std::string& caption) override;
    PinAnswer AskPin(const std::string& prompt) override;
    PukAnswer AskPuk(const std::string& prompt) override;
};

// The backend the environment asks for: REVOVU_TOOLKIT names it ("headless", "console" or
// "qt"); without it (or with another name) the graphical one where a display exists, else the
// headless one. The graphical one is opened at its first question.
std::shared_ptr<Toolkit> DefaultToolkit();
std::shared_ptr<Toolkit> CurrentToolkit();
// The current toolkit is a desktop's (Toolkit::Graphical).
bool GraphicalToolkitInUse();
// nullptr for the default one.
void SetToolkit(std::shared_ptr<Toolkit> toolkit);
// "headless", "console" or "qt"; false for a name no backend has, and for "qt" without a
// display or without its library.
bool SelectToolkit(const std::string& name);

// Shows the wait cursor while it lives.
class WaitCursor {
  public:
    WaitCursor() : toolkit_(CurrentToolkit()) { toolkit_->BeginWaitCursor(); }
    ~WaitCursor() { toolkit_->EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

  private:
    std::shared_ptr<Toolkit> toolkit_;
};

}  // namespace revovu::ui
