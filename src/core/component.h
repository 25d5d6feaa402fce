// The one component object of the process.
#pragma once

#include <mutex>

#include "core/component_base.h"
#include "platform/dispatching_wait.h"
#include "platform/message_queue.h"

namespace revovu {

class CComponent : public CComponentBase {
public:
    CComponent() = default;
    ~CComponent() override;

    // PVSyncInit and PVSyncExit: switch between created and initialised.
    void SyncInit();
    void SyncExit();

    WindowHandle messageWindow() const { return messageWindow_; }

private:
    int32_t Start();
    int32_t Stop();
    void CreateMessageWindow();
    void DestroyMessageWindow();
    intptr_t HandleWindowMessage(uint32_t message, intptr_t wparam, intptr_t lparam);

    // One notification of each kind at a time.
    Semaphore sentLock_, receivedLock_, infoLock_, queuedLock_, deletedLock_;
    int32_t sentResult_ = -1, receivedResult_ = -1, infoResult_ = -1, queuedResult_ = -1,
            deletedResult_ = -1;
    WindowHandle messageWindow_ = 0;
    // Hosts may start and stop from several threads at once.
    std::mutex lifecycle_;
};

// The module-wide instance: made when the library is loaded, gone when it is unloaded.
CComponent* TheComponent();
void AttachModule();
void DetachModule();

}  // namespace revovu
