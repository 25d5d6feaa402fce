// The second level of the component: the service profiles, the client callbacks and the
// initialised flag (the spoolers' activity flags live with the spoolers).
#pragma once

#include <atomic>
#include <cstdint>
#include <shared_mutex>

#include "revovu/revovu.h"
#include "services/service_list.h"
#include "spool/spooler_base.h"

namespace revovu {

class CComponentBase : public CSpoolerBase {
  public:
    int32_t OnMessageSent(COutboxEntry*) override { return -1; }
    int32_t OnMessageQueued(COutboxEntry*) override { return -1; }
    int32_t OnMessageDeleted(COutboxEntry*) override { return -1; }
    int32_t OnMessageReceived(ReceivedMessage*) override { return -1; }
    virtual int32_t OnInfo(int32_t status, const std::string& text,
                           const std::string& workstation) {
        (void)status, (void)text, (void)workstation;
        return -1;
    }

    bool IsInitialised() const { return initialised_.load(); }

    // Submissions read the list on many host threads; start reloads it.
    std::shared_mutex& servicesLock() { return servicesLock_; }
    CServiceList& services() { return services_; }
    const CServiceList& services() const { return services_; }

  protected:
    CServiceList services_;
    std::shared_mutex servicesLock_;
    // Registered and replaced by any host thread while notifications run.
    std::atomic<PVInfoCallback> infoCallback_{nullptr};
    std::atomic<PVSentCallback> sentCallback_{nullptr};
    std::atomic<PVReceivedCallback> receivedCallback_{nullptr};
    std::atomic<PVQueuedCallback> queuedCallback_{nullptr};
    std::atomic<PVDeletedCallback> deletedCallback_{nullptr};
    // Written by the thread that starts or stops, read by every exported function.
    std::atomic<int32_t> initialised_{0};
};

}  // namespace revovu
