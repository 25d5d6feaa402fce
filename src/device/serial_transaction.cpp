// The two halves of an AT command transaction on CSerialPort.
#include <algorithm>
#include <cerrno>
#include <chrono>

#include "device/at_response.h"
#include "device/serial_port.h"
#include "platform/timing.h"

namespace revovu {
namespace {

using Clock = std::chrono::steady_clock;

// How long a command may wait for room on the line before the rest of it is dropped.
const TimingConstant kSerialWriteTimeout{"Serial Write Timeout", 1000};
// The silence after which a device is taken to have said all it had to say: the end of a
// listing whose last line could still be message text, the end of an answer that came late.
const TimingConstant kLineQuiet{"Line Quiet", 200};
// The most a command waits for a late answer to end before it goes out all the same.
const TimingConstant kLineQuietLimit{"Line Quiet Limit", 5000};

constexpr int32_t kPollStepMs = 10;

// A name longer than this is none the derived classes look for (a message body after the
// prompt has no name at all).
constexpr size_t kCommandNameLimit = 16;

// The command's name: what comes before its parameters, its query mark or the next command.
std::string CommandName(std::string_view command) {
    const std::string_view name = command.substr(0, command.find_first_of("=?;\r"));
    return std::string(name.substr(0, kCommandNameLimit));
}

}  // namespace

int CSerialPort::Write(std::string_view command) {
    const std::chrono::milliseconds quiet = kLineQuiet.Duration();
    const std::chrono::milliseconds limit = kLineQuietLimit.Duration();
    std::string logged = CommandForLog(command);
    {
        std::unique_lock lock(bufferMutex_);
        if (answerUnfinished_) {
            AwaitQuietLine(lock, quiet, limit);
            answerUnfinished_ = false;
        }
        receiveBuffer_.clear();
        awaitedCommand_ = CommandName(command);
    }
    // Until the next command, the device's echo may repeat the PIN: see LogReceived. Set only
    // now, so the late rest of an earlier PIN command's answer stays out of the log as well.
    secretInFlight_ = logged != command;
    // Logged before sending, so the log shows the command ahead of its echo. The bytes go out
    // without the buffer lock: a device that answers while a long command is still being
    // written must not stall the reader thread, which would stall the device and the write.
    LogStep("Write", logged);
    errno = 0;
    if (!line_.Write(command, kSerialWriteTimeout.Duration()) && errno == EIO) {
        ReportLineLost();
    }
    return 1;
}

std::string CSerialPort::Read(int32_t timeoutMs, std::string_view expected) {
    return Read(ReadTime{timeoutMs, 0},
                ResponseRule{.expected = expected, .echo = {}, .textListing = false});
}

std::string CSerialPort::Read(const ReadTime& time, const ResponseRule& rule) {
    const std::chrono::milliseconds quiet = kLineQuiet.Duration();
    std::unique_lock lock(bufferMutex_);
    ResponseScanner scanner(rule);
    bool complete = time.timeoutMs >= kPollStepMs
                        ? AwaitResponse(lock, time, scanner, quiet)
                        : scanner.Scan(receiveBuffer_) == ScanResult::Complete;
    answerUnfinished_ = !complete;
    if (complete) {
        awaitedCommand_.clear();
    }
    std::string response;
    response.swap(receiveBuffer_);
    lock.unlock();
    LogStep("Read", MaskSecrets(response));
    OnResponse(response);
    return response;
}

bool CSerialPort::AwaitResponse(std::unique_lock<std::mutex>& lock, const ReadTime& time,
                                ResponseScanner& scanner, std::chrono::milliseconds quiet) {
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline =
        start + std::chrono::milliseconds(time.timeoutMs / kPollStepMs * kPollStepMs);
    while (true) {
        ScanResult result = scanner.Scan(receiveBuffer_);
        if (result == ScanResult::Complete) {
            return true;
        }
        const Clock::time_point lastHeard = std::max(start, lastReceived_);
        Clock::time_point wake = deadline;
        if (time.silenceMs > 0) {
            wake = std::min(wake, lastHeard + std::chrono::milliseconds(time.silenceMs));
        }
        const Clock::time_point quietAt = lastHeard + quiet;
        if (result == ScanResult::CompleteIfQuiet) {
            wake = std::min(wake, quietAt);
        }
        const uint64_t count = receivedCount_;
        if (!bufferChanged_.wait_until(lock, wake, [&] { return receivedCount_ != count; })) {
            return result == ScanResult::CompleteIfQuiet && Clock::now() >= quietAt;
        }
    }
}

void CSerialPort::AwaitQuietLine(std::unique_lock<std::mutex>& lock,
                                 std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
    const Clock::time_point bound = Clock::now() + limit;
    while (true) {
        const Clock::time_point quietAt = lastReceived_ + quiet;
        const Clock::time_point now = Clock::now();
        if (now >= quietAt || now >= bound) {
            return;
        }
        bufferChanged_.wait_until(lock, std::min(quietAt, bound));
    }
}

}  // namespace revovu
