/*
 * Calls a callback on its own thread until it returns false, then sleeps until woken; ending sets
 * a flag, waits for the loop's exit signal and joins.
 */
#include "spool/port_sender.h"

#include <utility>

namespace revovu {

CPortSender::CPortSender(SendNext sendNext)
    : sendNext_(std::move(sendNext)), thread_([this] { Loop(); }) {}

CPortSender::~CPortSender() {
    End();
}

void CPortSender::Wake() {
    {
        std::lock_guard lock(mutex_);
        wake_ = true;
    }
    woken_.notify_one();
}

void CPortSender::End() {
    if (!thread_.joinable()) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    woken_.notify_one();
    exited_->WaitDispatching();
    thread_.join();
}

void CPortSender::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        woken_.wait(lock, [this] { return wake_ || ending_; });
        if (ending_) {
            break;
        }
        // Cleared before entries are taken, so a wake that comes while sending brings another
        // pass.
        wake_ = false;
        lock.unlock();
        while (sendNext_()) {
        }
        lock.lock();
    }
    exited_->Set();
}

}  // namespace revovu
