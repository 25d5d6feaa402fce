// --on-receive PROGRAM: each received message, once stored, goes to the program as one JSON
// object on its stdin (no shell, no arguments). An exit status of 0 within the time-out ("On
// Receive Timeout") means the program took it and it leaves the store; otherwise it stays
// there for the clients of the inbox. The program runs on a thread of its own, one message
// at a time, so a slow program holds up neither the bus nor the devices.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "daemon_log.h"
#include "store.h"

namespace revovu::daemon {

class ReceiveHook {
  public:
    ReceiveHook(std::string program, Store& store, Log& log);
    // Hands over what is waiting, then ends.
    ~ReceiveHook();
    ReceiveHook(const ReceiveHook&) = delete;
    ReceiveHook& operator=(const ReceiveHook&) = delete;

    void Hand(const Incoming& message);

  private:
    void Run();
    // True when the program took the message.
    bool RunProgram(const Incoming& message);

    std::string program_;
    Store& store_;
    Log& log_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Incoming> waiting_;
    bool ending_ = false;
    std::thread thread_;
};

// The JSON object the program reads.
std::string MessageJson(const Incoming& message);

}  // namespace revovu::daemon
