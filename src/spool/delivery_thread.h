// Work done on a thread of its own, one item after the other in the order it was handed over:
// the thread that hands it over goes on at once. A port's reader thread hands over the
// messages the device pushes, so a host that uses that port while it looks at a message
// cannot stall the transaction that waits for the reader; the outbox hands over the progress
// of its tries, so the host hears of them with no lock of the library held.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace revovu {

class DeliveryThread {
  public:
    using Work = std::function<void()>;

    DeliveryThread() = default;
    ~DeliveryThread() { Stop(); }
    DeliveryThread(const DeliveryThread&) = delete;
    DeliveryThread& operator=(const DeliveryThread&) = delete;

    // Queues the work; starts the thread when none runs.
    void Post(Work work);
    // Returns once everything handed over before is done, dispatching the caller's window
    // messages meanwhile. Not for the work itself to call.
    void Flush();
    // Does what is queued, then ends the thread. A later Post starts it again.
    void Stop();

  private:
    void Run();

    std::mutex mutex_;
    std::condition_variable changed_;  // work queued, or a stop asked for
    std::condition_variable ended_;
    std::deque<Work> queue_;
    bool running_ = false;  // the thread is in Run
    bool working_ = false;  // an item is being done
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace revovu
