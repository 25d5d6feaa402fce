/*
 * Talks to a modem's serial line as a plain terminal, with no layer between the test and the
 * bytes. The reading methods are loops over ReadSome, which waits in short slices so that
 * deadlines hold and a hang-up ends the loop early. Transact joins a write with a read that stops
 * where EndsWithFinalResult sees the answer complete.
 */
#include "raw_line.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace revovu::test {
namespace {

using Clock = std::chrono::steady_clock;

// Gives the last complete line without its ending: "\r\nOK\r\n" loses the final "\r\n", and what
// follows the last "\n" is "OK". Text that does not end in "\r\n" gives an empty line, so a
// half-received "OK" is not taken for a result.
std::string_view LastLine(std::string_view text) {
    if (!text.ends_with("\r\n")) {
        return {};
    }
    text.remove_suffix(2);
    size_t start = text.rfind('\n');
    std::string_view line = start == std::string_view::npos ? text : text.substr(start + 1);
    if (line.starts_with('\r')) {
        line.remove_prefix(1);
    }
    return line;
}

}  // namespace

bool EndsWithFinalResult(std::string_view text) {
    // At the prompt the device waits for input and sends no result line, so a reader must stop
    // here too.
    if (text.ends_with("\r\n> ")) {
        return true;
    }
    std::string_view line = LastLine(text);
    return line == "OK" || line == "ERROR" || line.starts_with("+CME ERROR:") ||
           line.starts_with("+CMS ERROR:");
}

RawLine::RawLine(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    }
    termios raw{};
    if (tcgetattr(fd_, &raw) != 0) {
        // The destructor does not run when the constructor throws, so the descriptor is closed
        // here.
        close(fd_);
        throw std::runtime_error(path + " is not a terminal");
    }
    cfmakeraw(&raw);
    cfsetspeed(&raw, B115200);
    tcsetattr(fd_, TCSANOW, &raw);
    // Drops bytes left over from before, which would otherwise appear in the first answer.
    tcflush(fd_, TCIOFLUSH);
}

RawLine::~RawLine() {
    close(fd_);
}

bool RawLine::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EAGAIN) {
            pollfd p{fd_, POLLOUT, 0};
            poll(&p, 1, 100);
            continue;
        }
        if (written < 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

bool RawLine::WriteByteByByte(std::string_view bytes) {
    for (char byte : bytes) {
        if (!Write(std::string_view(&byte, 1))) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// True means the line is still usable, even when nothing arrived; text then stays as it was. False
// comes only with a hang-up or a read error, and hungUp_ remembers it.
bool RawLine::ReadSome(std::string& text, std::chrono::milliseconds wait) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(wait.count())) <= 0) {
        return true;
    }
    char buffer[1024];
    ssize_t count = read(fd_, buffer, sizeof buffer);
    if (count > 0) {
        text.append(buffer, static_cast<size_t>(count));
        return true;
    }
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
        return true;
    }
    hungUp_ = true;
    return false;
}

// Asks wanting before each read, first with the empty text. A time-out is not reported: the caller
// gets what came so far and must check it.
std::string RawLine::ReadWhile(const std::function<bool(const std::string&)>& wanting,
                               std::chrono::milliseconds timeout) {
    std::string text;
    auto deadline = Clock::now() + timeout;
    while (wanting(text) && Clock::now() < deadline) {
        if (!ReadSome(text, std::chrono::milliseconds(10))) {
            break;
        }
    }
    return text;
}

// The result may run on past the text sought, since a read takes up to 1024 bytes at once.
std::string RawLine::ReadUntil(std::string_view until, std::chrono::milliseconds timeout) {
    return ReadWhile(
        [until](const std::string& text) { return text.find(until) == std::string::npos; },
        timeout);
}

std::string RawLine::ReadResponse(std::chrono::milliseconds timeout) {
    return ReadWhile([](const std::string& text) { return !EndsWithFinalResult(text); }, timeout);
}

std::string RawLine::ReadFor(std::chrono::milliseconds time) {
    std::string text;
    auto deadline = Clock::now() + time;
    while (Clock::now() < deadline && ReadSome(text, std::chrono::milliseconds(10))) {
    }
    return text;
}

// Nothing is flushed first, so unread bytes of an earlier exchange come at the front of the
// result.
std::string RawLine::Transact(std::string_view command, std::chrono::milliseconds timeout) {
    Write(command);
    return ReadResponse(timeout);
}

}  // namespace revovu::test
