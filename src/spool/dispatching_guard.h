// Holds a semaphore for one scope; the wait for it dispatches the caller's window messages.
#pragma once

#include "platform/dispatching_wait.h"

namespace revovu {

class DispatchingGuard {
  public:
    explicit DispatchingGuard(Semaphore& lock) : lock_(lock) { lock_.AcquireDispatching(); }
    ~DispatchingGuard() { lock_.Release(); }
    DispatchingGuard(const DispatchingGuard&) = delete;
    DispatchingGuard& operator=(const DispatchingGuard&) = delete;

  private:
    Semaphore& lock_;
};

}  // namespace revovu
