/*
 * Sends and posts messages to hidden windows, whose handlers run on the thread that created them.
 * A send waits for the handler's result, while a post only queues the message; the owner takes
 * messages out with ProcessMessages, DispatchOneMessage or one of the dispatching waits. A thread
 * that owns a window must therefore keep dispatching, or those who send to it stay blocked. When
 * the window is destroyed or its thread ends, a send gives kSendFailed. Promises and futures hand
 * the window handles between the threads and fix the order of the steps.
 */
#include "platform/message_queue.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/dispatching_wait.h"

namespace revovu {
namespace {

using namespace std::chrono_literals;

// The zero timeout makes poll only look, and nothing is read from the descriptor, so asking
// changes neither the timing nor the state of the queue.
bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1;
}

// Nothing dispatches between the send and its result, so the handler must have been called
// directly; queueing here would block the thread on itself.
TEST(SendMessage, SameThreadCallsTheHandlerAtOnce) {
    WindowHandle window = CreateHiddenWindow("w", [](uint32_t m, intptr_t w, intptr_t l) {
        return static_cast<intptr_t>(m + w + l);
    });
    EXPECT_EQ(SendMessage(window, 0x8000, 2, 3), 0x8005);
    DestroyHiddenWindow(window);
    EXPECT_EQ(SendMessage(window, 0x8000, 2, 3), kSendFailed);
}

TEST(SendMessage, CrossThreadRunsOnOwnerOnlyWhenItDispatches) {
    std::thread::id handledOn;
    WindowHandle window = CreateHiddenWindow("w", [&](uint32_t, intptr_t w, intptr_t) {
        handledOn = std::this_thread::get_id();
        return w * 2;
    });
    auto result = std::async(std::launch::async, [&] { return SendMessage(window, 1, 21, 0); });
    // The worker blocks until this thread dispatches.
    EXPECT_EQ(result.wait_for(50ms), std::future_status::timeout);
    // Waiting for the descriptor makes sure the message has arrived, since the worker may start
    // late; only then is ProcessMessages with no timeout certain to find it.
    int fd = MessageEventFd();
    while (!Readable(fd)) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(ProcessMessages(0ms), 1);
    EXPECT_EQ(result.get(), 42);
    EXPECT_EQ(handledOn, std::this_thread::get_id());
    // With the queue empty the descriptor must be quiet again, or an event loop that polls it
    // would spin.
    EXPECT_FALSE(Readable(fd));
    DestroyHiddenWindow(window);
}

TEST(SendMessage, WindowOfEndedThreadFailsAtOnce) {
    WindowHandle window = 0;
    std::thread([&] { window = CreateHiddenWindow("gone", [](auto...) { return intptr_t(7); }); })
        .join();
    EXPECT_FALSE(IsWindowAlive(window));
    EXPECT_EQ(SendMessage(window, 1, 0, 0), kSendFailed);
}

// The sender is already waiting when the owner ends, so the end of the thread has to wake it.
// Should the sender start late, it meets a dead window and gets the same kSendFailed.
TEST(SendMessage, OwnerEndingWhileSenderWaitsFailsTheSend) {
    std::promise<WindowHandle> created;
    std::promise<void> release;
    std::thread owner([&] {
        created.set_value(CreateHiddenWindow("w", [](auto...) { return intptr_t(1); }));
        release.get_future().wait();  // never dispatches
    });
    WindowHandle window = created.get_future().get();
    auto result = std::async(std::launch::async, [&] { return SendMessage(window, 1, 0, 0); });
    EXPECT_EQ(result.wait_for(30ms), std::future_status::timeout);
    release.set_value();
    owner.join();
    EXPECT_EQ(result.get(), kSendFailed);
}

// This thread waits for "other", whose handler sends back to a window of this thread. That only
// ends if a waiting SendMessage also runs the handlers of sends coming in: 10 from here, plus 1
// there, gives 11.
TEST(SendMessage, TwoThreadsSendingToEachOtherDoNotDeadlock) {
    std::promise<WindowHandle> otherWindow;
    std::atomic<bool> stop{false};
    WindowHandle mine = CreateHiddenWindow("mine", [](auto...) { return intptr_t(10); });
    std::thread other([&] {
        otherWindow.set_value(CreateHiddenWindow("other", [&](auto...) {
            return SendMessage(mine, 1, 0, 0) + 1;  // calls back while this thread's caller waits
        }));
        // Short waits let the loop notice the stop flag, which sends no message of its own.
        while (!stop) {
            ProcessMessages(5ms);
        }
    });
    WindowHandle theirs = otherWindow.get_future().get();
    EXPECT_EQ(SendMessage(theirs, 1, 0, 0), 11);
    stop = true;
    other.join();
    DestroyHiddenWindow(mine);
}

// Posting queues even when the poster owns the window, so nothing is seen before the first
// dispatch. One message is taken singly, the other four together, and then the queue is empty.
TEST(PostMessage, QueuesWithoutWaitingAndKeepsOrder) {
    std::vector<intptr_t> seen;
    WindowHandle window = CreateHiddenWindow("w", [&](uint32_t, intptr_t w, intptr_t) {
        seen.push_back(w);
        return intptr_t(0);
    });
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(PostMessage(window, kWmTimeChange, i, 0));
    }
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(DispatchOneMessage());
    EXPECT_EQ(ProcessMessages(0ms), 4);
    EXPECT_EQ(seen, (std::vector<intptr_t>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(DispatchOneMessage());
    DestroyHiddenWindow(window);
}

TEST(ProcessMessages, WaitsForTheFirstMessageUpToItsTimeout) {
    WindowHandle window = CreateHiddenWindow("w", [](auto...) { return intptr_t(0); });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ProcessMessages(30ms), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
    std::thread poster([&] {
        std::this_thread::sleep_for(10ms);
        PostMessage(window, 5, 0, 0);
    });
    // The timeout is only an upper limit: the call returns once the posted message has been
    // handled.
    EXPECT_EQ(ProcessMessages(5000ms), 1);
    poster.join();
    DestroyHiddenWindow(window);
}

TEST(Semaphore, DispatchingAcquireKeepsTheWaitersWindowsAlive) {
    Semaphore semaphore;
    // Taken here first, so that the waiter is sure to block in AcquireDispatching.
    semaphore.Acquire();
    std::atomic<int> handled{0};
    std::promise<WindowHandle> created;
    std::thread waiter([&] {
        created.set_value(CreateHiddenWindow("w", [&](auto...) { return intptr_t(++handled); }));
        semaphore.AcquireDispatching();
        semaphore.Release();
    });
    WindowHandle window = created.get_future().get();
    // The waiter answers a send while it waits for the semaphore.
    EXPECT_EQ(SendMessage(window, 1, 0, 0), 1);
    EXPECT_FALSE(semaphore.TryAcquire(0ms));
    semaphore.Release();
    // The waiter releases the semaphore before it ends, so after the join it must be free.
    waiter.join();
    EXPECT_TRUE(semaphore.TryAcquire(0ms));
}

TEST(Completion, WaitDispatchingReturnsOnceSet) {
    Completion done;
    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        done.Set();
    });
    done.WaitDispatching();
    EXPECT_TRUE(done.IsSet());
    setter.join();
}

}  // namespace
}  // namespace revovu
