/*
 * Carries events from the library's threads to the main loop: posting appends and raises the
 * eventfd counter, taking reads that counter back to zero and swaps the deque out, both under one
 * mutex so that counter and queue agree.
 */
#include "event_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace revovu::daemon {

EventQueue::EventQueue() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ < 0) {
        throw std::runtime_error("cannot make an eventfd");
    }
}

EventQueue::~EventQueue() {
    close(fd_);
}

void EventQueue::Post(Event event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(fd_, &one, sizeof one);
}

std::deque<Event> EventQueue::TakeAll() {
    std::lock_guard lock(mutex_);
    uint64_t count = 0;
    [[maybe_unused]] ssize_t n = read(fd_, &count, sizeof count);
    return std::exchange(events_, {});
}

}  // namespace revovu::daemon
