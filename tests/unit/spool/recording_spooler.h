// A spooler whose notification slots record what they are given, as the component's would
// report it to the host. Hooks let a test call back into the spooler from a notification.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "spool/outbox_entry.h"
#include "spool/received_message.h"
#include "spool/spooler_base.h"

namespace revovu::test {

class RecordingSpooler : public CSpoolerBase {
  public:
    explicit RecordingSpooler(SpoolClock& clock) : CSpoolerBase(clock) {}
    ~RecordingSpooler() override {
        // The threads report through this level: end them before it goes.
        inbox().EndThread();
        outbox().EndThread();
        ports().RemoveAllPorts(kAnyState);
    }

    void BeforeSend(COutboxEntry& entry) override {
        if (onBeforeSend) {
            onBeforeSend(entry);
        }
    }
    int32_t OnMessageSent(COutboxEntry* entry) override { return Record(sent_, *entry, onSent); }
    int32_t OnMessageQueued(COutboxEntry* entry) override {
        return Record(queued_, *entry, onQueued);
    }
    int32_t OnMessageDeleted(COutboxEntry* entry) override {
        return Record(deleted_, *entry, onDeleted);
    }
    // The answer comes from answerReceived (0 takes the message), 1 without it.
    int32_t OnMessageReceived(ReceivedMessage* message) override {
        const int32_t answer = answerReceived ? answerReceived(*message) : 1;
        std::lock_guard lock(mutex_);
        received_.push_back(*message);
        changed_.notify_all();
        return answer;
    }

    void OnPartTried(const COutboxEntry&, int32_t part, int32_t parts, bool sent) override {
        std::lock_guard lock(mutex_);
        tries_.push_back({part, parts, sent});
    }

    struct Try {
        int32_t part, parts;
        bool sent;
        bool operator==(const Try&) const = default;
    };
    std::vector<Try> Tries() { return Copy(tries_); }
    std::vector<COutboxEntry> Sent() { return Copy(sent_); }
    std::vector<COutboxEntry> Queued() { return Copy(queued_); }
    std::vector<COutboxEntry> Deleted() { return Copy(deleted_); }
    std::vector<ReceivedMessage> Received() { return Copy(received_); }

    // Waits until at least count outcomes (or received messages) are recorded.
    bool WaitForSent(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return WaitFor(sent_, count, timeout);
    }
    bool WaitForReceived(size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return WaitFor(received_, count, timeout);
    }

    // Called after the record is made, outside the recorder's lock.
    std::function<void(const COutboxEntry&)> onBeforeSend, onSent, onQueued, onDeleted;
    std::function<int32_t(const ReceivedMessage&)> answerReceived;

  private:
    int32_t Record(std::vector<COutboxEntry>& list, const COutboxEntry& entry,
                   const std::function<void(const COutboxEntry&)>& hook) {
        {
            std::lock_guard lock(mutex_);
            list.push_back(entry);
            changed_.notify_all();
        }
        if (hook) {
            hook(entry);
        }
        return 0;
    }
    template <typename T>
    std::vector<T> Copy(const std::vector<T>& list) {
        std::lock_guard lock(mutex_);
        return list;
    }
    template <typename T>
    bool WaitFor(const std::vector<T>& list, size_t count, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return list.size() >= count; });
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<COutboxEntry> sent_, queued_, deleted_;
    std::vector<ReceivedMessage> received_;
    std::vector<Try> tries_;
};

}  // namespace revovu::test
