// The few things the component asks of a user interface: message boxes, the PIN and PUK
// dialogs and the wait cursor. The backend is chosen at run time: headless by default (every
// dialog ends as cancelled, every message box with its default answer), the console, a
// scripted one for tests, or a graphical one.
#pragma once

#include <memory>
#include <string>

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

class Toolkit {
  public:
    virtual ~Toolkit() = default;
    virtual Answer MessageBox(const std::string& text, Buttons buttons, Icon icon) = 0;
    // The PIN dialog: a PIN field, a "Save:" check box and the prompt.
    virtual PinAnswer AskPin(const std::string& prompt) = 0;
    // The PUK dialog: PUK, new PIN and its confirmation, "Save:", the prompt. A backend gives
    // ok only with a new PIN that equals its confirmation.
    virtual PukAnswer AskPuk(const std::string& prompt) = 0;
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
};

// No one to ask: dialogs are cancelled, message boxes give their default (Ok, or Yes).
class HeadlessToolkit : public Toolkit {
  public:
    Answer MessageBox(const std::string& text, Buttons buttons, Icon icon) override;
    PinAnswer AskPin(const std::string& prompt) override;
    PukAnswer AskPuk(const std::string& prompt) override;
};

// Asks on the controlling terminal (/dev/tty), secrets without echo; behaves as the headless
// toolkit when there is no terminal.
class ConsoleToolkit : public Toolkit {
  public:
    Answer MessageBox(const std::string& text, Buttons buttons, Icon icon) override;
    PinAnswer AskPin(const std::string& prompt) override;
    PukAnswer AskPuk(const std::string& prompt) override;
};

std::shared_ptr<Toolkit> CurrentToolkit();
void SetToolkit(std::shared_ptr<Toolkit> toolkit);
// "headless" or "console"; false for a name no backend has.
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
