// The console backend: questions on the controlling terminal, PINs and PUKs without echo.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <optional>

#include "platform/host_text.h"
#include "platform/string_table.h"
#include "platform/ui_toolkit.h"

namespace revovu::ui {
namespace {

constexpr unsigned kPinMismatch = 8;  // "The PIN and its confirmation are not identical."

class Terminal {
  public:
    // /dev/tty reaches the user even when standard input and output are redirected; the open fails
    // when the process has no controlling terminal, and usable() then tells the callers to do
    // without.
    Terminal() : fd_(open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY)) {}
    ~Terminal() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool usable() const { return fd_ >= 0; }

    void Say(const std::string& internalText) {
        const std::string text = InternalToHost(internalText);
        [[maybe_unused]] ssize_t n = write(fd_, text.data(), text.size());
    }

    // One line as internal text; nullopt at end of input, and for a line that is not text in
    // the host code page (taken as no answer rather than changed).
    std::optional<std::string> Ask(const std::string& prompt, bool secret) {
        Say(prompt);
        termios saved{};
        // hide also records that saved was filled in, so the settings are put back only when they
        // were really read.
        const bool hide = secret && tcgetattr(fd_, &saved) == 0;
        if (hide) {
            termios quiet = saved;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            // TCSAFLUSH drops input typed before the echo went off, so a secret has to be typed
            // after its prompt.
            tcsetattr(fd_, TCSAFLUSH, &quiet);
        }
        std::string line;
        char c = 0;
        bool gotAny = false;
        while (read(fd_, &c, 1) == 1) {
            gotAny = true;
            if (c == '\n') {
                break;
            }
            line.push_back(c);
        }
        if (hide) {
            tcsetattr(fd_, TCSAFLUSH, &saved);
            // The user's Enter was not echoed either, so the line break is written here.
            Say("\n");
        }
        // A bare Enter gives an empty string, while end of input before any byte gives nullopt.
        // Input that ends after "1234" without a newline still counts as the answer "1234".
        if (!gotAny) {
            return std::nullopt;
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        return HostToInternal(line);
    }

    // Enter, end of input and undecodable text all give byDefault. Otherwise the first character
    // decides: y or j in either case is yes, anything else is no, so "x" at a [Y/n] prompt means
    // no.
    bool AskYes(const std::string& prompt, bool byDefault) {
        auto answer = Ask(prompt + (byDefault ? " [Y/n] " : " [y/N] "), false);
        if (!answer || answer->empty()) {
            return byDefault;
        }
        return (*answer)[0] == 'y' || (*answer)[0] == 'Y' || (*answer)[0] == 'j' ||
               (*answer)[0] == 'J';
    }

  private:
    int fd_;
};

}  // namespace

// A terminal is opened for this one call; without one the headless toolkit answers. YesNo takes
// yes as its default, other button sets only print the text and return Ok, and icon and caption
// are not shown on the terminal.
Answer ConsoleToolkit::MessageBox(const std::string& text, Buttons buttons, Icon icon,
                                  const std::string& caption) {
    Terminal terminal;
    if (!terminal.usable()) {
        return HeadlessToolkit().MessageBox(text, buttons, icon, caption);
    }
    if (buttons == Buttons::YesNo) {
        return terminal.AskYes(text, true) ? Answer::Yes : Answer::No;
    }
    terminal.Say(text + "\n");
    return Answer::Ok;
}

PinAnswer ConsoleToolkit::AskPin(const std::string& prompt) {
    Terminal terminal;
    PinAnswer answer;
    if (!terminal.usable()) {
        return answer;
    }
    auto pin = terminal.Ask(prompt + "\n" + LoadString(151) + " ", true);  // "PIN:"
    if (!pin || pin->empty()) {
        return answer;
    }
    answer.ok = true;
    answer.pin = *pin;
    answer.save = terminal.AskYes("Save?", true);
    return answer;
}

// Asks for the PUK once and the new PIN twice, and starts again from the PUK when the two PINs
// differ.
PukAnswer ConsoleToolkit::AskPuk(const std::string& prompt) {
    Terminal terminal;
    PukAnswer answer;
    if (!terminal.usable()) {
        return answer;
    }
    terminal.Say(prompt + "\n");
    for (;;) {
        auto puk = terminal.Ask("PUK: ", true);
        // Each question depends on the one before having an answer, so end of input skips the
        // rest. again is therefore set only when puk and pin are, which lets the code below
        // dereference both.
        auto pin = puk ? terminal.Ask(LoadString(151) + " ", true) : std::nullopt;
        auto again = pin ? terminal.Ask(LoadString(151) + " ", true) : std::nullopt;
        if (!again || puk->empty()) {
            return answer;  // cancelled
        }
        if (*pin == *again) {
            answer.ok = true;
            answer.puk = *puk;
            answer.newPin = *pin;
            answer.save = terminal.AskYes("Save?", true);
            return answer;
        }
        terminal.Say(LoadString(kPinMismatch) + "\n");
    }
}

}  // namespace revovu::ui
