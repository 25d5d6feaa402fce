#include "spool/pushed_delivery.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace revovu {
namespace {

using namespace std::chrono_literals;

StoredMessage Message(const std::string& text) {
    StoredMessage message;
    message.index = -1;
    message.text = text;
    return message;
}

// The reader thread that pushes must not wait for the host: a host that blocks on the same
// port would otherwise stall the transaction that waits for the reader.
TEST(PushedDelivery, PushReturnsWhileTheHostIsBusyAndOrderIsKept) {
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    std::vector<std::string> delivered;
    std::vector<std::thread::id> threads;
    PushedDelivery delivery([&](const StoredMessage& message) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return release; });
        delivered.push_back(message.text);
        threads.push_back(std::this_thread::get_id());
    });
    for (const char* text : {"one", "two", "three"}) {
        delivery.Push(Message(text));  // would block here if delivered on this thread
    }
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    delivery.Stop();  // delivers what is queued before it ends
    EXPECT_EQ(delivered, (std::vector<std::string>{"one", "two", "three"}));
    for (auto id : threads) {
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

TEST(PushedDelivery, StartsAgainAfterAStop) {
    std::vector<std::string> delivered;
    PushedDelivery delivery(
        [&](const StoredMessage& message) { delivered.push_back(message.text); });
    delivery.Push(Message("before"));
    delivery.Stop();
    delivery.Push(Message("after"));
    delivery.Stop();
    EXPECT_EQ(delivered, (std::vector<std::string>{"before", "after"}));
}

}  // namespace
}  // namespace revovu
