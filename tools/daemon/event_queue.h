// Hands what the library's threads tell the daemon over to its main loop, which alone talks
// to the bus: a locked queue and an eventfd that is readable while the queue holds something.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <variant>

#include "store.h"

namespace revovu::daemon {

// The sent callback's arguments.
struct SentEvent {
    int32_t id = 0;
    std::string workstation;
    int32_t status = 0;
    int32_t protocolResult = -1;
    int32_t parts = 0;
    int32_t resendAttempts = 0;
    int32_t duration = 0;
    double time = 0;
    std::string info;
};

struct InfoEvent {
    int32_t status = 0;
    std::string info;
    std::string workstation;
};

// A received message, already in the store under message.id.
struct IncomingEvent {
    Incoming message;
};

using Event = std::variant<SentEvent, InfoEvent, IncomingEvent>;

class EventQueue {
  public:
    EventQueue();
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    void Post(Event event);
    // Everything posted so far, oldest first; the descriptor is not readable afterwards until
    // the next Post.
    std::deque<Event> TakeAll();
    int fd() const { return fd_; }

  private:
    std::mutex mutex_;
    std::deque<Event> events_;
    int fd_ = -1;
};

}  // namespace revovu::daemon
