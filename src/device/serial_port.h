// The byte channel to one GSM phone or modem: opens and sets up the line, runs a reader
// thread that collects every received byte, and carries out the two halves of an AT command
// transaction (Write, then Read until a final result or the time-out).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "device/at_response.h"
#include "device/com_log.h"
#include "platform/serial_line.h"

namespace revovu {

// How long Read waits for a response.
struct ReadTime {
    // The whole wait at the most: timeoutMs / 10 * 10 ms, none at all under 10 ms.
    int32_t timeoutMs = 0;
    // Above 0: the wait also ends once nothing has arrived for this long (every received chunk
    // restarts it), for an answer whose length the caller cannot know.
    int32_t silenceMs = 0;
};

class CSerialPort {
  public:
    CSerialPort() = default;
    // A derived class that overrides OnReceive must Disconnect in its own destructor, so the
    // reader thread never calls into a half-destroyed object.
    virtual ~CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Results are 1 for success and 0 for failure.
    int Connect();
    // -1 for an argument keeps the stored value. Parity 0 none, 1 odd, 2 even, 3 mark,
    // 4 space; stop bits 0 one, 1 one and a half, 2 two.
    int SetupConnection(int32_t baudRate, int32_t dataBits, int32_t parity, int32_t stopBits);
    int Disconnect();
    // Why the last Connect or SetupConnection failed, in Linux terms (the call and its errno),
    // for the caller's message; empty after one that succeeded.
    LineFailure LastLineFailure() const;

    // Takes what the line has queued (at most maximum bytes) into the receive buffer, NUL
    // bytes left out; answers the number of bytes read, NUL bytes included.
    int ReadBlock(char* buffer, int maximum);
    // Empties the receive buffer and sends the command as it is (it carries its own "\r").
    // After a Read that ended without its answer, the rest of that answer is let in and
    // thrown away first, so it is never taken for the answer to this command. Always 1: a
    // failed write shows as a missing answer.
    int Write(std::string_view command);
    // Waits (timeoutMs / 10 * 10 ms at the most, not at all under 10 ms) for the expected
    // text, when not empty, or a final result; answers and empties the receive buffer.
    std::string Read(int32_t timeoutMs, std::string_view expected);
    std::string Read(const ReadTime& time, const ResponseRule& rule);

    // Refused (0) while connected.
    int SetPortName(std::string_view portName);
    int IsConnected() const { return connected_.load(); }
    std::string GetPortName() const;
    int32_t GetBaudRate() const { return baudRate_.load(); }
    int32_t GetDataBits() const { return dataBits_.load(); }
    int32_t GetParity() const { return parity_.load(); }
    int32_t GetStopBits() const { return stopBits_.load(); }

    // An empty name turns the COM log off.
    void SetComLogFile(std::string fileName) { comLog_.SetFileName(std::move(fileName)); }
    std::string GetComLogFile() const { return comLog_.FileName(); }
    int LogCom(std::string_view text);

  protected:
    // A device that never stops sending must not exhaust memory; a real answer (a full message
    // store listed in PDU mode) stays far below this.
    static constexpr size_t kReceiveBufferLimit = 4 * 1024 * 1024;

    // Called on the reader thread, without any lock held, with each received chunk (NUL
    // bytes left out) and once with an empty chunk at the end of every burst.
    virtual void OnReceive(std::string chunk);
    virtual void OnError(const std::string& text, uint32_t code);
    // Called once per connection, without any lock held, when the line is gone (hung up, the
    // device node vanished, a write failed with EIO); on the reader thread or the writer's.
    virtual void OnLineLost() {}
    // Called with every response Read answers, after the buffer lock was let go.
    virtual void OnResponse(std::string_view) {}
    // Called on the reader thread, without any lock held, with the bytes of each read (NUL
    // bytes left out) and the name of the command whose answer they may be: its text up to
    // the first '=', '?', ';' or CR, 16 characters at the most (never a parameter, so never
    // a PIN). A command is awaited from its Write until its answer is complete or, when the
    // answer came late, until the next Write; the name is empty while none is.
    virtual void OnReceivedFor(std::string_view /*command*/, std::string_view /*bytes*/) {}
    // The "ReadBlock" line of a received chunk; withheld when the chunk came while a command
    // that carries a PIN was under way, since the device's echo would show it (the masked Read
    // line keeps it).
    void LogReceived(std::string_view chunk);
    // Keeps line settings for the next Connect without applying them (settings loaded while
    // the line is closed).
    void StoreSettings(const LineSettings& settings);

  private:
    void LogStep(std::string_view operation, std::string_view text);
    // Logs the step's failure, then (when the line was asked) what failed in Linux terms.
    int FailConnect(std::string_view reason, bool lineWasAsked);
    // Keeps the line's failure for LastLineFailure and logs it as a line of the operation.
    void NoteLineFailure(std::string_view operation);
    void ClearLineFailure();
    // The awaited command's name (see OnReceivedFor) at the moment the bytes came.
    std::string AppendReceived(std::string_view bytes);
    // With the buffer lock held: true once the response is complete, false when the time is up.
    bool AwaitResponse(std::unique_lock<std::mutex>& lock, const ReadTime& time,
                       ResponseScanner& scanner, std::chrono::milliseconds quiet);
    // With the buffer lock held: until nothing has arrived for quiet, limit at the most.
    void AwaitQuietLine(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds quiet,
                        std::chrono::milliseconds limit);

    bool StartReader();
    void JoinReader();
    void ReaderLoop();
    void DrainBurst();
    void ReportLineLost();

    ComLog comLog_;
    SerialLine line_;

    std::mutex bufferMutex_;
    std::condition_variable bufferChanged_;
    std::string receiveBuffer_;
    uint64_t receivedCount_ = 0;  // every byte that came, kept or not
    std::chrono::steady_clock::time_point lastReceived_;
    bool answerUnfinished_ = false;  // the last Read ended before its answer was complete
    std::string awaitedCommand_;     // see OnReceivedFor
    // Reader thread only: the last chunk came while a PIN was in flight. Taken with the bytes,
    // as its Read may end and the next command be written before the chunk is logged.
    bool chunkWithheld_ = false;

    mutable std::mutex nameMutex_;
    std::string portName_;

    mutable std::mutex failureMutex_;
    LineFailure lineFailure_;

    std::atomic<int> connected_{0};
    std::atomic<int32_t> baudRate_{9600};
    std::atomic<int32_t> dataBits_{8};
    std::atomic<int32_t> parity_{0};
    std::atomic<int32_t> stopBits_{0};
    std::atomic<bool> secretInFlight_{false};
    std::atomic<bool> lineHungUp_{false};
    std::atomic<bool> lineLostReported_{false};

    std::thread reader_;
};

}  // namespace revovu
