// A spooler of the benchmarks: counts the outcomes it is told of, wakes a waiting sender for
// each, and starts its outbox on one port of revovu-sim.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "spool/outbox_entry.h"
#include "spool/spooler_base.h"

namespace revovu {

class CountingSpooler : public CSpoolerBase {
  public:
    ~CountingSpooler() override {
        outbox().EndThread();
        ports().RemoveAllPorts(kAnyState);
    }
    int32_t OnMessageSent(COutboxEntry* entry) override {
        std::lock_guard lock(mutex_);
        ++reported_;
        sent_ += entry->status == kEntrySent;
        changed_.notify_all();
        return 0;
    }
    bool WaitForReports(int64_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30),
                                 [&] { return reported_ >= count; });
    }
    int64_t reported() {
        std::lock_guard lock(mutex_);
        return reported_;
    }
    int64_t sent() {
        std::lock_guard lock(mutex_);
        return sent_;
    }

    // Brings the port up and starts the outbox; false when the port did not come up.
    bool StartOnPort(const std::string& port) { return StartOnPorts({port}); }
    // The same for several ports.
    bool StartOnPorts(const std::vector<std::string>& ports) {
        for (const std::string& port : ports) {
            if (this->ports().AddPort(port, true, false, false) != 1 ||
                this->ports().Reinitialize(port, true) != 1) {
                return false;
            }
        }
        outbox().CreateThread();
        outbox().Start();
        return true;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int64_t reported_ = 0;
    int64_t sent_ = 0;
};

}  // namespace revovu
