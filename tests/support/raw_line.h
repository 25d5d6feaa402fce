// A plain termios client of a serial line (no project code), for tests that talk to revovu-sim
// byte by byte.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace revovu::test {

// True when the text ends with a final result code ("OK", "ERROR", "+CME ERROR: ...",
// "+CMS ERROR: ...") on a line of its own, or with the "> " prompt.
bool EndsWithFinalResult(std::string_view text);

class RawLine {
  public:
    // Opens the line raw (no echo, no line editing). Throws std::runtime_error on failure.
    explicit RawLine(const std::string& path);
    ~RawLine();
    RawLine(const RawLine&) = delete;
    RawLine& operator=(const RawLine&) = delete;

    // False when the line is gone (the device hung up).
    bool Write(std::string_view bytes);
    // One byte at a time, with a short pause between, as a slow host or a split write.
    bool WriteByteByByte(std::string_view bytes);

    // Collects what arrives until the text holds `until`, the time is up, or the line hangs up.
    std::string ReadUntil(std::string_view until, std::chrono::milliseconds timeout);
    // Collects until a final result code or the prompt (see EndsWithFinalResult).
    std::string ReadResponse(std::chrono::milliseconds timeout = std::chrono::seconds(3));
    // Everything that arrives within the time.
    std::string ReadFor(std::chrono::milliseconds time);
    // Write then ReadResponse.
    std::string Transact(std::string_view command,
                         std::chrono::milliseconds timeout = std::chrono::seconds(3));

    // True once a read saw the hang-up (end of file or EIO).
    bool hungUp() const { return hungUp_; }

  private:
    // Reads while the text collected so far is still wanting, until the time-out or a hang-up.
    std::string ReadWhile(const std::function<bool(const std::string&)>& wanting,
                          std::chrono::milliseconds timeout);
    // Reads what is there within the wait; appends to text. False on hang-up.
    bool ReadSome(std::string& text, std::chrono::milliseconds wait);

    int fd_ = -1;
    bool hungUp_ = false;
};

}  // namespace revovu::test
