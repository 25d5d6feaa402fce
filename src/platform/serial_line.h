// One serial line (a tty) opened for exclusive use, in raw mode, with a wake-up descriptor so
// a thread blocked waiting for input can be released.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace revovu {

// Line settings in the codes the configuration stores: parity 0 none, 1 odd, 2 even, 3 mark,
// 4 space; stop bits 0 one, 1 one and a half, 2 two.
struct LineSettings {
    int32_t baudRate = 9600;
    int32_t dataBits = 8;
    int32_t parity = 0;
    int32_t stopBits = 0;

    bool operator==(const LineSettings&) const = default;
};

// "COMn" names /dev/ttyS(n-1), a name starting with '/' is a path, any other name is under /dev.
std::string DevicePathForPort(std::string_view portName);

// What a line operation failed at, in Linux terms.
struct LineFailure {
    std::string call;    // "open(/dev/ttyUSB9)", "ioctl(/dev/ttyUSB9, TCSETS2)"; empty: none
    int error = 0;       // errno of the call; 0 when the call did not fail but the line refused
    std::string reason;  // what the line refused, when error is 0
    // "open(/dev/ttyUSB9): Permission denied", followed by what a person can do about it
    // where the error is a usual one (no device, no permission, held by another program);
    // empty when nothing failed.
    std::string Text() const;
};

class SerialLine {
  public:
    enum class ReadStatus { Data, NoData, HungUp, Failed };
    struct ReadResult {
        size_t count = 0;
        ReadStatus status = ReadStatus::NoData;
        int error = 0;  // errno when Failed
    };
    struct Readiness {
        bool input = false;  // bytes (or a hang-up) are waiting to be read
        bool hungUp = false;
        bool woken = false;  // Wake() was called
    };

    SerialLine() = default;
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Creates the wake-up descriptor the first time; it lives as long as the line object.
    bool PrepareWakeup();
    // Opens a tty non-blocking and locks it against every other opener; false for a missing
    // path, a directory, anything that is not a tty, or a line another program holds.
    bool Open(const std::string& path);
    // Why the last PrepareWakeup, Open, MakeRaw, Apply or SetDtr failed; Open, MakeRaw and
    // Apply clear it as they begin.
    const LineFailure& lastFailure() const { return failure_; }
    bool IsOpen() const { return fd_ >= 0; }
    void Close();

    // Raw bytes both ways: no echo, no line editing, no translation, no flow control.
    bool MakeRaw();
    // Applies the four settings and leaves every other attribute alone; false when the line
    // refuses them or does not take them as asked.
    bool Apply(const LineSettings& settings);
    std::optional<LineSettings> Current() const;
    // A line without modem control (a pseudo-terminal) counts as done.
    bool SetDtr(bool raised);
    // Drops whatever is queued in either direction.
    void Purge();

    // Blocks until input, a hang-up or a wake-up.
    Readiness WaitForInput() const;
    bool Wake();
    void ClearWake();

    ReadResult Read(char* buffer, size_t maximum);
    // Sends all bytes unless the line fails or stays full until the time-out.
    bool Write(std::string_view bytes, std::chrono::milliseconds timeout);

  private:
    bool Fail(std::string call, int error, std::string reason = {});
    bool FailToRead();
    std::string Call(std::string_view request) const;

    int fd_ = -1;
    int wakeFd_ = -1;
    std::string path_;
    LineFailure failure_;
};

}  // namespace revovu
