#include "platform/message_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace revovu {
namespace {

class Queue;

struct Message {
    WindowHandle window;
    uint32_t id;
    intptr_t wparam;
    intptr_t lparam;
    std::weak_ptr<Queue> sender;  // set when a sender waits for the result
    intptr_t result = kSendFailed;
    bool done = false;
};

// One thread's queue. It outlives its thread while senders still hold it; once the thread
// has ended every waiting and later message fails.
class Queue {
  public:
    Queue() : eventFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~Queue() {
        if (eventFd_ >= 0) {
            close(eventFd_);
        }
    }

    bool Push(const std::shared_ptr<Message>& message) {
        std::lock_guard lock(mutex_);
        if (ended_) {
            return false;
        }
        pending_.push_back(message);
        SignalLocked();
        return true;
    }

    std::shared_ptr<Message> Pop() {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) {
            return nullptr;
        }
        auto message = pending_.front();
        pending_.pop_front();
        if (pending_.empty()) {
            DrainLocked();
        }
        return message;
    }

    bool WaitForMessage(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, timeout, [&] { return !pending_.empty(); });
    }

    // Wakes when a message arrives for this thread or when a sent message completes.
    // True when done() holds; false when a message arrived first.
    template <typename Predicate>
    bool WaitFor(Predicate done) {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [&] { return done() || !pending_.empty(); });
        return done();
    }

    void Complete(const std::shared_ptr<Message>& message, intptr_t result) {
        {
            std::lock_guard lock(mutex_);
            message->result = result;
            message->done = true;
        }
        arrived_.notify_all();
    }

    // The owner thread ends: fail what is waiting and refuse what comes.
    std::deque<std::shared_ptr<Message>> End() {
        std::lock_guard lock(mutex_);
        ended_ = true;
        DrainLocked();
        return std::exchange(pending_, {});
    }

    int eventFd() const { return eventFd_; }

  private:
    void SignalLocked() {
        arrived_.notify_all();
        if (eventFd_ >= 0) {
            uint64_t one = 1;
            [[maybe_unused]] ssize_t n = write(eventFd_, &one, sizeof one);
        }
    }
    void DrainLocked() {
        if (eventFd_ >= 0) {
            uint64_t value;
            [[maybe_unused]] ssize_t n = read(eventFd_, &value, sizeof value);
        }
    }

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::shared_ptr<Message>> pending_;
    bool ended_ = false;
    int eventFd_;
};

struct Window {
    std::string caption;
    MessageHandler handler;
    std::weak_ptr<Queue> owner;
};

struct WindowTable {
    std::mutex mutex;
    std::map<WindowHandle, std::shared_ptr<Window>> windows;
    WindowHandle next = 1;
};

WindowTable& Windows() {
    static WindowTable table;  // touched by the library's start, so it outlives the unload
    return table;
}

// Wakes the sender, if one waits; a message nobody waits for just ends.
void CompleteMessage(const std::shared_ptr<Message>& message, intptr_t result) {
    if (auto sender = message->sender.lock()) {
        sender->Complete(message, result);
    }
}

// Set once the thread's queue has ended; trivially destructible, so it can still be read while
// the thread (or, for the main thread, the process exit) destroys its objects.
thread_local bool t_queueEnded = false;

// Ends the thread's queue when the thread ends.
struct QueueHolder {
    std::shared_ptr<Queue> queue = std::make_shared<Queue>();
    ~QueueHolder() {
        t_queueEnded = true;
        for (auto& message : queue->End()) {
            CompleteMessage(message, kSendFailed);
        }
        WindowTable& table = Windows();
        std::lock_guard lock(table.mutex);
        std::erase_if(table.windows, [&](const auto& entry) {
            return entry.second->owner.lock() == queue || entry.second->owner.expired();
        });
    }
};

// After the thread's queue has ended (the library's unload at exit stops the component on the
// main thread after its thread-local objects are gone), the thread gets an ended queue: it
// takes no message and holds none.
std::shared_ptr<Queue> CurrentQueue() {
    if (t_queueEnded) {
        auto ended = std::make_shared<Queue>();
        ended->End();
        return ended;
    }
    thread_local QueueHolder holder;
    return holder.queue;
}

std::shared_ptr<Window> FindWindow(WindowHandle handle) {
    WindowTable& table = Windows();
    std::lock_guard lock(table.mutex);
    auto it = table.windows.find(handle);
    return it == table.windows.end() ? nullptr : it->second;
}

void Dispatch(const std::shared_ptr<Message>& message) {
    auto window = FindWindow(message->window);
    intptr_t result = kSendFailed;
    if (window) {
        result = window->handler(message->id, message->wparam, message->lparam);
    }
    CompleteMessage(message, result);
}

}  // namespace

WindowHandle CreateHiddenWindow(std::string caption, MessageHandler handler) {
    auto window = std::make_shared<Window>();
    window->caption = std::move(caption);
    window->handler = std::move(handler);
    window->owner = CurrentQueue();
    WindowTable& table = Windows();
    std::lock_guard lock(table.mutex);
    WindowHandle handle = table.next++;
    if (table.next <= 0) {
        table.next = 1;
    }
    table.windows[handle] = std::move(window);
    return handle;
}

void DestroyHiddenWindow(WindowHandle handle) {
    WindowTable& table = Windows();
    std::lock_guard lock(table.mutex);
    table.windows.erase(handle);
}

bool IsWindowAlive(WindowHandle handle) {
    auto window = FindWindow(handle);
    return window && !window->owner.expired();
}

std::string WindowCaption(WindowHandle handle) {
    auto window = FindWindow(handle);
    return window ? window->caption : std::string();
}

intptr_t SendMessage(WindowHandle handle, uint32_t id, intptr_t wparam, intptr_t lparam) {
    auto window = FindWindow(handle);
    if (!window) {
        return kSendFailed;
    }
    auto owner = window->owner.lock();
    if (!owner) {
        return kSendFailed;
    }
    auto self = CurrentQueue();
    if (owner == self) {
        return window->handler(id, wparam, lparam);
    }
    auto message = std::make_shared<Message>(Message{handle, id, wparam, lparam, self});
    if (!owner->Push(message)) {
        return kSendFailed;
    }
    owner.reset();  // hold no reference: the owner's end must be able to fail the message
    while (!self->WaitFor([&] { return message->done; })) {
        if (auto incoming = self->Pop()) {
            Dispatch(incoming);
        }
    }
    return message->result;
}

bool PostMessage(WindowHandle handle, uint32_t id, intptr_t wparam, intptr_t lparam) {
    auto window = FindWindow(handle);
    auto owner = window ? window->owner.lock() : nullptr;
    if (!owner) {
        return false;
    }
    return owner->Push(std::make_shared<Message>(Message{handle, id, wparam, lparam, {}}));
}

void BroadcastMessage(uint32_t id, intptr_t wparam, intptr_t lparam) {
    std::vector<WindowHandle> handles;
    {
        WindowTable& table = Windows();
        std::lock_guard lock(table.mutex);
        for (const auto& entry : table.windows) {
            handles.push_back(entry.first);
        }
    }
    for (WindowHandle handle : handles) {
        PostMessage(handle, id, wparam, lparam);
    }
}

bool DispatchOneMessage() {
    auto message = CurrentQueue()->Pop();
    if (!message) {
        return false;
    }
    Dispatch(message);
    return true;
}

int ProcessMessages(std::chrono::milliseconds timeout) {
    auto queue = CurrentQueue();
    if (timeout.count() > 0) {
        queue->WaitForMessage(timeout);
    }
    int dispatched = 0;
    while (auto message = queue->Pop()) {
        Dispatch(message);
        ++dispatched;
    }
    return dispatched;
}

int MessageEventFd() {
    return CurrentQueue()->eventFd();
}

}  // namespace revovu
