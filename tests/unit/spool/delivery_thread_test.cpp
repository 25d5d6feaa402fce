#include "spool/delivery_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace revovu {
namespace {

using namespace std::chrono_literals;

// The thread that hands work over must not wait for the host: a reader thread whose host
// blocks on the same port would otherwise stall the transaction that waits for the reader.
TEST(DeliveryThread, PostReturnsWhileTheHostIsBusyAndOrderIsKept) {
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    std::vector<std::string> delivered;
    std::vector<std::thread::id> threads;
    DeliveryThread delivery;
    for (const char* text : {"one", "two", "three"}) {
        delivery.Post([&, text] {  // would block here if done on this thread
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return release; });
            delivered.push_back(text);
            threads.push_back(std::this_thread::get_id());
        });
    }
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    delivery.Stop();  // does what is queued before it ends
    EXPECT_EQ(delivered, (std::vector<std::string>{"one", "two", "three"}));
    for (auto id : threads) {
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

TEST(DeliveryThread, StartsAgainAfterAStop) {
    std::vector<std::string> delivered;
    DeliveryThread delivery;
    delivery.Post([&] { delivered.push_back("before"); });
    delivery.Stop();
    delivery.Post([&] { delivered.push_back("after"); });
    delivery.Stop();
    EXPECT_EQ(delivered, (std::vector<std::string>{"before", "after"}));
}

}  // namespace
}  // namespace revovu
