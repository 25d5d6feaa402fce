// The reader thread of CSerialPort and the receive buffer it fills.
#include <system_error>

#include "device/serial_port.h"

namespace revovu {
namespace {

constexpr int kChunkSize = 512;

std::string WithoutNul(std::string_view bytes) {
    std::string kept;
    kept.reserve(bytes.size());
    for (char c : bytes) {
        if (c != '\0') {
            kept.push_back(c);
        }
    }
    return kept;
}

}  // namespace

bool CSerialPort::StartReader() {
    JoinReader();  // one that ended on its own when the line hung up
    if (reader_.joinable()) {
        return false;  // Connect from within OnReceive: this thread is still the reader
    }
    line_.ClearWake();
    lineHungUp_ = false;
    lineLostReported_ = false;
    connected_ = 1;
    try {
        reader_ = std::thread(&CSerialPort::ReaderLoop, this);
    } catch (const std::system_error&) {
        connected_ = 0;
        return false;
    }
    return true;
}

// A Disconnect from within OnReceive cannot wait for its own thread; the thread ends when
// OnReceive returns and is joined by the next Connect or the destructor.
void CSerialPort::JoinReader() {
    if (reader_.joinable() && reader_.get_id() != std::this_thread::get_id()) {
        reader_.join();
    }
}

void CSerialPort::ReaderLoop() {
    while (connected_) {
        SerialLine::Readiness readiness = line_.WaitForInput();
        if (readiness.woken) {
            continue;
        }
        if (readiness.input || readiness.hungUp) {
            DrainBurst();
        }
        // Unplugged: nothing more will come. The channel stays as it is (writes fail, reads
        // time out) until it is disconnected or connected again.
        if (readiness.hungUp || lineHungUp_) {
            ReportLineLost();
            return;
        }
    }
}

void CSerialPort::ReportLineLost() {
    if (connected_ && !lineLostReported_.exchange(true)) {
        OnLineLost();
    }
}

void CSerialPort::DrainBurst() {
    char chunk[kChunkSize];
    int count = 0;
    do {
        count = ReadBlock(chunk, kChunkSize);
        OnReceive(WithoutNul(std::string_view(chunk, static_cast<size_t>(count))));
    } while (count > 0 && connected_);
}

int CSerialPort::ReadBlock(char* buffer, int maximum) {
    if (buffer == nullptr || maximum <= 0) {
        return 0;
    }
    SerialLine::ReadResult result = line_.Read(buffer, static_cast<size_t>(maximum));
    if (result.status == SerialLine::ReadStatus::HungUp) {
        lineHungUp_ = true;
    } else if (result.status == SerialLine::ReadStatus::Failed) {
        OnError("", static_cast<uint32_t>(result.error));
    }
    if (result.count > 0) {
        const std::string bytes = WithoutNul(std::string_view(buffer, result.count));
        const std::string command = AppendReceived(bytes);
        OnReceivedFor(command, bytes);
    }
    return static_cast<int>(result.count);
}

// The command is taken with the bytes: once they are in, its Read may end and the next
// command be written before the reader thread gets to look at them.
std::string CSerialPort::AppendReceived(std::string_view bytes) {
    std::string command;
    {
        std::lock_guard lock(bufferMutex_);
        size_t room = kReceiveBufferLimit - std::min(kReceiveBufferLimit, receiveBuffer_.size());
        receiveBuffer_.append(bytes.substr(0, room));
        // What no longer fits still shows that the device is sending.
        receivedCount_ += bytes.size();
        lastReceived_ = std::chrono::steady_clock::now();
        command = awaitedCommand_;
        chunkWithheld_ = secretInFlight_;
    }
    bufferChanged_.notify_all();
    return command;
}

void CSerialPort::OnReceive(std::string chunk) {
    LogReceived(chunk);
}

void CSerialPort::OnError(const std::string&, uint32_t) {}

void CSerialPort::LogReceived(std::string_view chunk) {
    if (!chunkWithheld_) {
        LogCom("ReadBlock(" + GetPortName() + "): " + std::string(chunk) + "\n");
    }
}

}  // namespace revovu
