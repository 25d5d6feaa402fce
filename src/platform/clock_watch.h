// Notices when the system clock is set (a jump of the wall clock, not its normal run), as
// Windows tells windows with WM_TIMECHANGE.
#pragma once

#include <functional>
#include <thread>

namespace revovu {

class ClockWatch {
  public:
    // onClockSet runs on the watch's own thread after every setting of the clock.
    explicit ClockWatch(std::function<void()> onClockSet);
    ~ClockWatch();
    ClockWatch(const ClockWatch&) = delete;
    ClockWatch& operator=(const ClockWatch&) = delete;

    bool watching() const { return timerFd_ >= 0; }

  private:
    bool Arm();
    void Run();

    std::function<void()> onClockSet_;
    int timerFd_ = -1;
    int stopFd_ = -1;
    std::thread thread_;
};

}  // namespace revovu
