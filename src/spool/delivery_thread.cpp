/*
 * Runs posted work one piece at a time, in the order posted, on a thread that Post starts when
 * none is running and Stop ends. The queue and the state flags are shared under mutex_, which Run
 * releases while a piece of work executes, so that more can be posted meanwhile. Flush waits by
 * posting a marker behind the work already queued.
 */
#include "spool/delivery_thread.h"

#include <memory>

#include "platform/dispatching_wait.h"

namespace revovu {

void DeliveryThread::Post(Work work) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    if (!running_) {
        if (thread_.joinable()) {
            thread_.join();  // it has left Run and holds nothing
        }
        running_ = true;
        thread_ = std::thread([this] { Run(); });
    }
    changed_.notify_one();
}

void DeliveryThread::Flush() {
    {
        std::lock_guard lock(mutex_);
        // Run takes a piece off the queue before doing it, so an empty queue alone does not mean
        // that everything is finished.
        if (queue_.empty() && !working_) {
            return;
        }
    }
    auto done = std::make_shared<Completion>();
    Post([done] { done->Set(); });
    done->WaitDispatching();
}

// Work handed over while the stop waits is done before the thread ends.
void DeliveryThread::Stop() {
    std::thread ending;
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        changed_.notify_one();
        ended_.wait(lock, [&] { return !running_; });
        stopping_ = false;
        ending = std::move(thread_);
    }
    if (ending.joinable()) {
        ending.join();
    }
}

void DeliveryThread::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) {
            break;  // stopping, and everything is done
        }
        Work work = std::move(queue_.front());
        queue_.pop_front();
        working_ = true;
        lock.unlock();
        work();
        lock.lock();
        working_ = false;
    }
    running_ = false;
    ended_.notify_all();
}

}  // namespace revovu
