// Host code that a notification runs (a callback, a control's event handler) runs inside a
// HostCallScope naming the notification's kind. That notification holds its kind's lock and
// waits for the code to return, as may a poll: so a notification of the same kind that the
// code causes takes no lock of its own, and a poll asked for from a received message's code
// is not awaited there.
#pragma once

namespace revovu {

class HostCallScope {
  public:
    // kind: the notification's bit, as the callbacks' bits (REVOVU_CALLBACK_*) name it.
    explicit HostCallScope(unsigned kind) : saved_(within_) { within_ |= kind; }
    ~HostCallScope() { within_ = saved_; }
    HostCallScope(const HostCallScope&) = delete;
    HostCallScope& operator=(const HostCallScope&) = delete;

    // True while the calling thread runs host code of a notification of one of the bits.
    static bool Within(unsigned kinds) { return (within_ & kinds) != 0; }

  private:
    unsigned saved_;
    static inline thread_local unsigned within_ = 0;
};

}  // namespace revovu
