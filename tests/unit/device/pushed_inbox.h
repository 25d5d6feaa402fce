// What the new-message callback of a device was given, and the record of the sender the
// device tests push from.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "device/gsm_device.h"

namespace revovu::test {

// The records handed to the new-message callback, on the reader thread.
class Inbox {
  public:
    NewMessageCallback Callback() {
        return [this](const StoredMessage& message) {
            std::lock_guard lock(mutex_);
            messages_.push_back(message);
            changed_.notify_all();
        };
    }
    bool WaitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return messages_.size() >= count; });
    }
    std::vector<StoredMessage> Messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    size_t Count() {
        std::lock_guard lock(mutex_);
        return messages_.size();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<StoredMessage> messages_;
};

// The pushed record of the sender +491701112223 at 24/05/01,12:30:00+08, on the fixture's port.
inline void ExpectFromUsualSender(const StoredMessage& m, const CGsmDevice& device) {
    EXPECT_EQ(m.index, -1);
    EXPECT_EQ(m.status, 0);
    EXPECT_EQ(m.originator, "+491701112223");
    EXPECT_EQ(m.recipient, "+491709999999");
    EXPECT_EQ(m.port, device.GetPortName());
    EXPECT_EQ(m.timeZone, 8);
    EXPECT_EQ(m.timeStampStatus(), 0);
    DateTimeFields fields;
    ASSERT_TRUE(m.timeStamp.ToFields(fields));
    EXPECT_EQ(fields.year, 2024);
    EXPECT_EQ(fields.month, 5);
    EXPECT_EQ(fields.day, 1);
    EXPECT_EQ(fields.hour, 12);
    EXPECT_EQ(fields.minute, 30);
}

}  // namespace revovu::test
