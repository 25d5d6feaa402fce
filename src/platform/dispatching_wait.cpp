/*
 * Implements a binary semaphore and a one-shot flag, each a bool guarded by a mutex with a
 * condition variable to wake waiters. The dispatching waits alternate a wait of kTry with one
 * message, so messages are handled while the thread is blocked.
 */
#include "platform/dispatching_wait.h"

#include "platform/message_queue.h"

namespace revovu {
namespace {
constexpr std::chrono::milliseconds kTry{10};
}

void Semaphore::Acquire() {
    std::unique_lock lock(mutex_);
    released_.wait(lock, [&] { return !taken_; });
    taken_ = true;
}

bool Semaphore::TryAcquire(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!released_.wait_for(lock, timeout, [&] { return !taken_; })) {
        return false;
    }
    taken_ = true;
    return true;
}

void Semaphore::AcquireDispatching() {
    while (!TryAcquire(kTry)) {
        DispatchOneMessage();
    }
}

// Ownership is not recorded, so a thread other than the acquiring one can release.
void Semaphore::Release() {
    {
        std::lock_guard lock(mutex_);
        taken_ = false;
    }
    released_.notify_one();
}

void Completion::Set() {
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    set_.notify_all();
}

bool Completion::IsSet() {
    std::lock_guard lock(mutex_);
    return done_;
}

void Completion::WaitDispatching() {
    std::unique_lock lock(mutex_);
    while (!set_.wait_for(lock, kTry, [&] { return done_; })) {
        // Unlocked while dispatching, because a message handler may itself call Set or IsSet on
        // this object.
        lock.unlock();
        DispatchOneMessage();
        lock.lock();
    }
}

}  // namespace revovu
