// Waits that keep the waiting thread's windows alive: between short tries they dispatch the
// calling thread's pending messages.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace revovu {

// A semaphore of count 1.
class Semaphore {
public:
    void Acquire();  // no time-out, dispatches nothing
    bool TryAcquire(std::chrono::milliseconds timeout);
    // Tries for 10 ms, dispatches one pending message of the calling thread, tries again.
    void AcquireDispatching();
    void Release();

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool taken_ = false;
};

// A one-shot flag that a thread waits for while dispatching its messages.
class Completion {
public:
    void Set();
    bool IsSet();
    void WaitDispatching();

private:
    std::mutex mutex_;
    std::condition_variable set_;
    bool done_ = false;
};

}  // namespace revovu
