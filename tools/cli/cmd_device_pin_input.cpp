// The PIN comes from the terminal with echo off, or from stdin for scripts; never from the
// command line, where other users can read it.
#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "cmd_device_session.h"

namespace revovu::cli {
namespace {

// Echo off while it lives; the terminal's settings come back even on an exception.
class EchoOff {
  public:
    EchoOff() {
        active_ = tcgetattr(STDIN_FILENO, &saved_) == 0;
        if (active_) {
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
    }
    ~EchoOff() {
        if (active_) {
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    termios saved_{};
    bool active_ = false;
};

}  // namespace

std::string ReadPin(const std::string& prompt) {
    std::string line;
    bool read = false;
    if (isatty(STDIN_FILENO)) {
        std::cerr << prompt << std::flush;
        EchoOff quiet;
        read = static_cast<bool>(std::getline(std::cin, line));
        std::cerr << "\n";
    } else {
        read = static_cast<bool>(std::getline(std::cin, line));
    }
    if (!read) {
        throw DeviceFailure("no PIN was given", 2);
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

}  // namespace revovu::cli
