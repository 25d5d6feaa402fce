// One port's sender with parallel ports: a thread that, once woken, sends the outbox entries
// handed to its port one after the other until none is left, then waits to be woken again.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/dispatching_wait.h"

namespace revovu {

class CPortSender {
  public:
    // Takes the next entry handed to the port and sends it; false when there is none.
    using SendNext = std::function<bool()>;

    explicit CPortSender(SendNext sendNext);
    ~CPortSender();
    CPortSender(const CPortSender&) = delete;
    CPortSender& operator=(const CPortSender&) = delete;

    // Any thread, any lock held: the sender looks for entries now.
    void Wake();
    // The entry being sent finishes; returns when the thread has ended, dispatching the
    // caller's window messages meanwhile (the entry's report may need them).
    void End();

  private:
    void Loop();

    SendNext sendNext_;
    std::mutex mutex_;
    std::condition_variable woken_;
    bool wake_ = false;
    bool ending_ = false;
    std::shared_ptr<Completion> exited_ = std::make_shared<Completion>();
    std::thread thread_;
};

}  // namespace revovu
