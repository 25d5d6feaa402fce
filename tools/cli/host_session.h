// The revovu command as a host of the library: a command starts the component in its own
// process (PVSyncInit), hears the callbacks it asked for, waits for what it needs while
// dispatching the library's messages, and stops the component again (PVSyncExit) when it ends,
// leaving the spoolers' saved state as it found it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace revovu::cli {

// The sent callback's arguments.
struct SentOutcome {
    int32_t id = 0;
    int32_t status = 0;          // 1 sent, 2 failed
    int32_t protocolResult = 0;  // "+CMS ERROR:" number, or REVOVU_PROTOCOL_NO_NUMBER/REFUSED
    int32_t parts = 0;
    int32_t tries = 0;  // tries of the last part
    double time = 0;    // OLE date of the last action
    std::string info;
};

// The received callback's arguments.
struct Received {
    std::string originator;
    std::string recipient;
    double timeStamp = 0;  // OLE date
    std::string text;
    std::string info;
};

// The report callback's arguments: a delivery report of one part.
struct DeliveryNote {
    int32_t id = -1;      // -1 for a report of a part not sent by this process
    int32_t part = 0;     // from 1
    int32_t status = -1;  // TP-ST
    std::string statusText;
    double discharged = 0;  // OLE date
    std::string recipient;
};

// What a command listens to. Each runs on a thread of the library; the session serialises
// them. received answers true when the command took the message (it is then deleted from the
// device).
struct HostCallbacks {
    std::function<void(const SentOutcome&)> sent;
    std::function<bool(const Received&)> received;
    std::function<void(int32_t id, int32_t part, int32_t parts, bool sent)> progress;
    // Answers true when the command took the report (a stored one is then deleted).
    std::function<bool(const DeliveryNote&)> report = nullptr;
};

// Where the PIN and PUK dialogs ask: on the terminal when there is one, or with the library's
// default (the desktop's dialogs where a display exists).
enum class DialogsOn { Terminal, Desktop };

class HostSession {
  public:
    // Registers the callbacks and starts the component.
    explicit HostSession(HostCallbacks callbacks, DialogsOn dialogs = DialogsOn::Terminal);
    // Restores the spoolers it changed and stops the component.
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // What the start reported about the devices (the component's info texts), empty when
    // every configured port came up.
    const std::vector<std::string>& startReports() const { return startReports_; }
    // True when the start brought no device up.
    bool noDevice() const { return noDevice_; }

    // Runs the spooler (1 inbox, 2 outbox) for this session; it is stopped again before the
    // component stops unless it was running already. False when it cannot run.
    bool RunSpooler(int32_t spooler);
    // Stops a running spooler for this session; one that ran before the session is started
    // again before the component stops, so its saved state stays. A message the outbox is
    // sending ends after the part on the line.
    void PauseSpooler(int32_t spooler);

    // Waits, dispatching the library's messages, until done() holds (checked whenever a
    // callback ran), the time is up, or SIGINT/SIGTERM arrived. False unless done() held.
    bool WaitUntil(const std::function<bool()>& done,
                   std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    // As WaitUntil without a time-out, after a signal: only done() ends it (a second signal
    // ends the program).
    void WaitAfterSignal(const std::function<bool()>& done);
    // Whether SIGINT or SIGTERM arrived during the session.
    bool Interrupted() const;

  private:
    bool Wait(const std::function<bool()>& done, std::optional<std::chrono::milliseconds> timeout,
              bool endOnSignal);

    std::vector<std::string> startReports_;
    bool noDevice_ = false;
    std::vector<int32_t> startedSpoolers_;
    std::vector<int32_t> pausedSpoolers_;
};

}  // namespace revovu::cli
