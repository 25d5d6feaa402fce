// Host code that a notification runs (a callback, a control's event handler) runs inside a
// HostCallScope naming the notification's kind. That notification holds its kind's lock and
// waits for the code to return, as may a poll: so a notification of the same kind that the
// code causes takes no lock of its own, and a poll asked for from a received message's code
// is not awaited there.
#pragma once

namespace revovu {

// The kinds of notification, one bit each.
enum NotificationKind : unsigned {
    kNoNotification = 0,
    kInfoNotification = 1,
    kSentNotification = 2,
    kReceivedNotification = 4,
    kQueuedNotification = 8,
    kDeletedNotification = 16,
    kReportNotification = 32,
};

class HostCallScope {
  public:
    explicit HostCallScope(NotificationKind kind) : saved_(within_) { within_ |= kind; }
    ~HostCallScope() { within_ = saved_; }
    HostCallScope(const HostCallScope&) = delete;
    HostCallScope& operator=(const HostCallScope&) = delete;

    // True while the calling thread runs host code of a notification of that kind.
    static bool Within(NotificationKind kind) { return (within_ & kind) != 0; }

  private:
    unsigned saved_;
    static inline thread_local unsigned within_ = 0;
};

}  // namespace revovu
