/*
 * Runs host callbacks on fresh threads, either waiting for the end or leaving the thread in
 * running_ to be joined by a later RunDetached or by JoinAll; mutex_ guards that list.
 */
#include "core/callback_thread.h"

#include "platform/dispatching_wait.h"

namespace revovu {

void CallbackThreads::RunAndWait(const std::function<void()>& call) {
    Completion done;
    std::thread thread([&] {
        call();
        done.Set();
    });
    done.WaitDispatching();
    thread.join();
}

void CallbackThreads::RunDetached(std::function<void()> call) {
    std::lock_guard lock(mutex_);
    ReapFinishedLocked();
    // List elements keep their address when others are added or erased, so the thread can hold
    // this reference.
    auto& slot = running_.emplace_back();
    slot.thread = std::thread([this, &slot, call = std::move(call)] {
        call();
        std::lock_guard threadLock(mutex_);
        slot.finished = true;
    });
}

void CallbackThreads::ReapFinishedLocked() {
    for (auto it = running_.begin(); it != running_.end();) {
        if (it->finished) {
            it->thread.join();
            it = running_.erase(it);
        } else {
            ++it;
        }
    }
}

void CallbackThreads::JoinAll() {
    std::list<Running> all;
    {
        // The joins happen outside the lock: an ending thread needs mutex_ to set finished and
        // would otherwise block forever.
        std::lock_guard lock(mutex_);
        all.swap(running_);
    }
    for (auto& slot : all) {
        slot.thread.join();
    }
}

}  // namespace revovu
