// The time the spoolers live by: the local time that send times are compared with, and the
// waits between passes and polls. Tests put in a clock they advance themselves.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "platform/ole_date.h"

namespace revovu {

class SpoolClock {
  public:
    virtual ~SpoolClock() = default;

    virtual OleDate Now() = 0;
    // Waits on the condition until ready() holds or timeout has passed on this clock; gives
    // ready(). The lock guards what ready() reads.
    virtual bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                         std::chrono::milliseconds timeout, const std::function<bool()>& ready) = 0;
};

// The system's local time and real waits.
SpoolClock& SystemSpoolClock();

}  // namespace revovu
