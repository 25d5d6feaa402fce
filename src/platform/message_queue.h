// Per-thread message queues and hidden windows. A window belongs to the thread that created it;
// SendMessage to a window of the calling thread calls its handler at once, to another thread's
// window it queues the message and blocks until the owner dispatches it. Hosts without a
// message loop dispatch through PVXProcessMessages or poll the queue's event descriptor.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace revovu {

using WindowHandle = int32_t;  // 0 is no window
using MessageHandler = std::function<intptr_t(uint32_t message, intptr_t wparam, intptr_t lparam)>;

inline constexpr uint32_t kWmTimeChange = 0x001E;
inline constexpr intptr_t kSendFailed = -1;

// Creates a hidden window owned by the calling thread.
WindowHandle CreateHiddenWindow(std::string caption, MessageHandler handler);
// Destroys the window; messages still waiting for it fail with kSendFailed.
void DestroyHiddenWindow(WindowHandle window);
bool IsWindowAlive(WindowHandle window);
std::string WindowCaption(WindowHandle window);

// The handler's result; kSendFailed at once when the window is gone or its thread has ended.
// While it waits the sending thread dispatches messages sent to its own windows, so two
// threads that send to each other do not deadlock.
intptr_t SendMessage(WindowHandle window, uint32_t message, intptr_t wparam, intptr_t lparam);
// Queues the message for the owner thread and returns at once; false when the window is gone.
bool PostMessage(WindowHandle window, uint32_t message, intptr_t wparam, intptr_t lparam);
// Posts the message to every live window.
void BroadcastMessage(uint32_t message, intptr_t wparam, intptr_t lparam);

// The calling thread's queue.
// Dispatches one pending message; false when none was waiting.
bool DispatchOneMessage();
// Waits up to timeout for a first message, then dispatches all pending; the number dispatched.
int ProcessMessages(std::chrono::milliseconds timeout);
// A descriptor that is readable while the calling thread has messages waiting.
int MessageEventFd();

}  // namespace revovu
