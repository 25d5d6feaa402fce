// Client callbacks run on a thread made for the call, never on the thread that notifies.
#pragma once

#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace revovu {

class CallbackThreads {
  public:
    CallbackThreads() = default;
    CallbackThreads(const CallbackThreads&) = delete;
    CallbackThreads& operator=(const CallbackThreads&) = delete;
    ~CallbackThreads() { JoinAll(); }

    // Runs the call on a new thread and waits for it, dispatching the calling thread's window
    // messages meanwhile.
    void RunAndWait(const std::function<void()>& call);
    // Runs the call on a new thread and returns at once; the thread is joined later.
    void RunDetached(std::function<void()> call);
    // Waits for every thread started by RunDetached.
    void JoinAll();

  private:
    struct Running {
        std::thread thread;
        bool finished = false;
    };
    void ReapFinishedLocked();

    std::mutex mutex_;
    std::list<Running> running_;
};

}  // namespace revovu
