/*
 * Calls onClockSet from a thread of its own when the kernel reports that the wall clock was set.
 * The constructor arms a timer and then starts Run, which polls that timer and an eventfd; the
 * destructor writes to the eventfd to end Run. If setup fails, no thread starts and watching() is
 * false.
 */
#include "platform/clock_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace revovu {

ClockWatch::ClockWatch(std::function<void()> onClockSet) : onClockSet_(std::move(onClockSet)) {
    timerFd_ = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    stopFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (timerFd_ < 0 || stopFd_ < 0 || !Arm()) {
        if (timerFd_ >= 0) {
            close(timerFd_);
            timerFd_ = -1;
        }
        return;
    }
    thread_ = std::thread([this] { Run(); });
}

ClockWatch::~ClockWatch() {
    if (thread_.joinable()) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(stopFd_, &one, sizeof one);
        // Run polls both descriptors, so it has to end before they are closed. The callback must
        // not destroy the watch, or the thread would join itself.
        thread_.join();
    }
    if (timerFd_ >= 0) {
        close(timerFd_);
    }
    if (stopFd_ >= 0) {
        close(stopFd_);
    }
}

// An absolute timer far in the future that the kernel cancels whenever the clock is set.
bool ClockWatch::Arm() {
    itimerspec spec{};
    spec.it_value.tv_sec = INT32_MAX;
    return timerfd_settime(timerFd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) ==
           0;
}

void ClockWatch::Run() {
    pollfd fds[2] = {{timerFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[1].revents != 0) {
            return;
        }
        uint64_t expirations = 0;
        if (read(timerFd_, &expirations, sizeof expirations) < 0 && errno == ECANCELED) {
            // Rearmed before the callback, so that a clock set while it runs is noticed in the
            // next round.
            Arm();
            onClockSet_();
        }
    }
}

}  // namespace revovu
