/*
 * Queues messages and hands them one by one to a callback on a thread that a push starts when none
 * is there.
 */
#include "spool/pushed_delivery.h"

namespace revovu {

void PushedDelivery::Push(const StoredMessage& message) {
    std::lock_guard lock(mutex_);
    queue_.push_back(message);
    if (!thread_.joinable()) {
        stopping_ = false;
        thread_ = std::thread([this] { Run(); });
    }
    changed_.notify_one();
}

void PushedDelivery::Stop() {
    std::thread ending;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Moved out to be joined without the mutex, which the thread needs in order to finish.
        ending = std::move(thread_);
    }
    changed_.notify_one();
    if (ending.joinable()) {
        ending.join();
    }
}

void PushedDelivery::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) {
            return;  // stopping, and everything is delivered
        }
        StoredMessage message = std::move(queue_.front());
        queue_.pop_front();
        // Released so that Push does not wait for the callback.
        lock.unlock();
        deliver_(message);
        lock.lock();
    }
}

}  // namespace revovu
