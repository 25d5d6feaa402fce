// The two halves of an AT command transaction on CSerialPort.
#include <chrono>

#include "device/at_response.h"
#include "device/serial_port.h"
#include "platform/timing.h"

namespace revovu {
namespace {

// How long a command may wait for room on the line before the rest of it is dropped.
const TimingConstant kSerialWriteTimeout{"Serial Write Timeout", 1000};

constexpr int32_t kPollStepMs = 10;

}  // namespace

int CSerialPort::Write(std::string_view command) {
    std::string logged = CommandForLog(command);
    // Until the next command, the device's echo may repeat the PIN: see LogReceived.
    secretInFlight_ = logged != command;
    {
        std::lock_guard lock(bufferMutex_);
        receiveBuffer_.clear();
    }
    // Logged before sending, so the log shows the command ahead of its echo. The bytes go out
    // without the buffer lock: a device that answers while a long command is still being
    // written must not stall the reader thread, which would stall the device and the write.
    LogStep("Write", logged);
    line_.Write(command, kSerialWriteTimeout.Duration());
    return 1;
}

std::string CSerialPort::Read(int32_t timeoutMs, std::string_view expected) {
    std::unique_lock lock(bufferMutex_);
    if (timeoutMs >= kPollStepMs) {
        auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(timeoutMs / kPollStepMs * kPollStepMs);
        ResponseScanner scanner(expected);
        bufferChanged_.wait_until(lock, deadline,
                                  [&] { return scanner.IsComplete(receiveBuffer_); });
    }
    std::string response;
    response.swap(receiveBuffer_);
    lock.unlock();
    LogStep("Read", MaskSecrets(response));
    return response;
}

}  // namespace revovu
