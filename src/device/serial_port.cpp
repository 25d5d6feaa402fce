/*
 * Brings a port's line up and down and remembers why a step failed. Connect prepares the wakeup,
 * opens the device, makes it raw, applies the stored settings, starts the reader thread and raises
 * DTR, in that order; Disconnect stops the reader before it closes the line. The flag connected_
 * is shared with the reader thread, which runs while it is set. The port name and the last failure
 * each have a mutex of their own, and the line settings are atomics.
 */
#include "device/serial_port.h"

#include <cstdio>

#include "platform/timing.h"

namespace revovu {
namespace {

// The device needs a moment after DTR before it takes commands, and after a close before the
// line is opened again.
const TimingConstant kDtrSettle{"DTR Settle", 1000};
const TimingConstant kDisconnectSettle{"Disconnect Settle", 1000};

constexpr int32_t kKeepStored = -1;

int32_t ArgumentOrStored(int32_t argument, const std::atomic<int32_t>& stored) {
    return argument == kKeepStored ? stored.load() : argument;
}

std::string DescribeSettings(const LineSettings& settings) {
    char text[128];
    std::snprintf(text, sizeof text, "Baud rate = %d, Data bits = %d, Parity = %d, Stop bits = %d",
                  settings.baudRate, settings.dataBits, settings.parity, settings.stopBits);
    return text;
}

}  // namespace

// A Disconnect made from within OnReceive leaves its thread unjoined, so the join is tried here
// once more. A std::thread destroyed while still joinable would end the program, hence the detach.
CSerialPort::~CSerialPort() {
    Disconnect();
    JoinReader();
    if (reader_.joinable()) {
        reader_.detach();  // destroyed from within its own OnReceive
    }
}

int CSerialPort::Connect() {
    Disconnect();
    ClearLineFailure();
    if (!line_.PrepareWakeup()) {
        return FailConnect("CreateOverlapped failed!", true);
    }
    if (!line_.Open(DevicePathForPort(GetPortName()))) {
        return FailConnect("CreateFile failed!", true);
    }
    if (!line_.MakeRaw()) {
        return FailConnect("SetCommTimeouts failed!", true);
    }
    line_.Purge();
    // Four times -1 takes the stored values, on a fresh object 9600 baud, 8 data bits, parity 0
    // and stop bits 0.
    if (!SetupConnection(kKeepStored, kKeepStored, kKeepStored, kKeepStored)) {
        return FailConnect("SetupConnection failed!", false);  // its own lines say why
    }
    if (!StartReader()) {
        return FailConnect("CreateThread failed!", false);
    }
    // The reader is running by now, so a failure goes through Disconnect, which stops it;
    // FailConnect would only close the line.
    if (!line_.SetDtr(true)) {
        LogStep("Connect", "EscapeCommFunction failed!");
        NoteLineFailure("Connect");
        Disconnect();
        return 0;
    }
    std::this_thread::sleep_for(kDtrSettle.Duration());
    LogStep("Connect", "Succeeded!");
    return 1;
}

int CSerialPort::FailConnect(std::string_view reason, bool lineWasAsked) {
    LogStep("Connect", reason);
    if (lineWasAsked) {
        NoteLineFailure("Connect");
    }
    line_.Close();
    return 0;
}

void CSerialPort::NoteLineFailure(std::string_view operation) {
    const LineFailure& failure = line_.lastFailure();
    {
        std::lock_guard lock(failureMutex_);
        lineFailure_ = failure;
    }
    if (const std::string text = failure.Text(); !text.empty()) {
        LogStep(operation, text);
    }
}

void CSerialPort::ClearLineFailure() {
    std::lock_guard lock(failureMutex_);
    lineFailure_ = {};
}

LineFailure CSerialPort::LastLineFailure() const {
    std::lock_guard lock(failureMutex_);
    return lineFailure_;
}

int CSerialPort::SetupConnection(int32_t baudRate, int32_t dataBits, int32_t parity,
                                 int32_t stopBits) {
    LineSettings requested{ArgumentOrStored(baudRate, baudRate_),
                           ArgumentOrStored(dataBits, dataBits_), ArgumentOrStored(parity, parity_),
                           ArgumentOrStored(stopBits, stopBits_)};
    std::optional<LineSettings> applied;
    if (line_.Apply(requested)) {
        // Read back from the line, so the getters tell what is in force, which may differ from
        // what was requested.
        applied = line_.Current();
    }
    if (!applied) {
        // Kept although refused: the next Connect tries these values again.
        StoreSettings(requested);
        LogStep("SetupConnection", "SetCommState failed!");
        NoteLineFailure("SetupConnection");
        return 0;
    }
    ClearLineFailure();
    StoreSettings(*applied);
    LogStep("SetupConnection", DescribeSettings(*applied));
    return 1;
}

void CSerialPort::StoreSettings(const LineSettings& settings) {
    baudRate_ = settings.baudRate;
    dataBits_ = settings.dataBits;
    parity_ = settings.parity;
    stopBits_ = settings.stopBits;
}

int CSerialPort::Disconnect() {
    if (!connected_) {
        LogStep("Disconnect", "Already disconnected!");
        return 1;
    }
    // Cleared before the wakeup: a reader woken while the flag was still set would go back to
    // waiting, and the join below would not return.
    connected_ = 0;
    if (!line_.Wake()) {
        LogStep("Disconnect", "SetCommMask failed!");
        // The line is still open, so the port counts as connected and Disconnect can be called
        // again.
        connected_ = 1;
        return 0;
    }
    JoinReader();
    line_.SetDtr(false);
    line_.Purge();
    line_.Close();
    LogStep("Disconnect", "Suceeded!");
    std::this_thread::sleep_for(kDisconnectSettle.Duration());
    return 1;
}

int CSerialPort::SetPortName(std::string_view portName) {
    if (connected_) {
        return 0;
    }
    std::lock_guard lock(nameMutex_);
    portName_ = portName;
    return 1;
}

std::string CSerialPort::GetPortName() const {
    std::lock_guard lock(nameMutex_);
    return portName_;
}

int CSerialPort::LogCom(std::string_view text) {
    return comLog_.Append(text) ? 1 : 0;
}

// Gives lines such as "Connect(COM1): Succeeded!". It takes nameMutex_ through GetPortName, so it
// must not be called with that lock held.
void CSerialPort::LogStep(std::string_view operation, std::string_view text) {
    LogCom(std::string(operation) + "(" + GetPortName() + "): " + std::string(text) + "\n");
}

}  // namespace revovu
