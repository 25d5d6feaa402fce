// Bytes on their way to the host, each run not before its time, and at most baud/10 bytes a
// second (start bit, eight data bits, stop bit) when a line speed is set.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace revovu::sim {

using Clock = std::chrono::steady_clock;

class OutputQueue {
  public:
    explicit OutputQueue(int baud);

    void Add(std::string_view bytes, Clock::time_point notBefore);
    bool empty() const { return runs_.empty(); }
    // Writes what is due to the non-blocking fd. False when the fd failed for good.
    bool Flush(int fd, Clock::time_point now);
    // When the next byte is due, if any is queued.
    std::optional<Clock::time_point> NextDue() const;
    // True after the fd would have blocked: wait for it to be writable.
    bool blocked() const { return blocked_; }

  private:
    struct Run {
        std::string bytes;
        size_t sent = 0;
        Clock::time_point notBefore;
    };
    Clock::time_point StartOf(const Run& run) const;

    std::deque<Run> runs_;
    Clock::duration byteTime_{0};
    Clock::time_point lineFree_{};
    bool blocked_ = false;
};

}  // namespace revovu::sim
