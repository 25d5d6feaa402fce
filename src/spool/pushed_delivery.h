// Messages a device pushes reach the host from a thread of their own: the port's reader
// thread hands them over and goes on reading, so a host that uses that port while it looks at
// a message cannot stall the transaction that waits for the reader.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "device/stored_message.h"

namespace revovu {

class PushedDelivery {
  public:
    explicit PushedDelivery(std::function<void(const StoredMessage&)> deliver)
        : deliver_(std::move(deliver)) {}
    ~PushedDelivery() { Stop(); }
    PushedDelivery(const PushedDelivery&) = delete;
    PushedDelivery& operator=(const PushedDelivery&) = delete;

    // Queues the message, in arrival order; starts the delivering thread when none runs.
    void Push(const StoredMessage& message);
    // Delivers what is queued, then ends the thread. A later Push starts it again.
    void Stop();

  private:
    void Run();

    std::function<void(const StoredMessage&)> deliver_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<StoredMessage> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace revovu
