// The one component object of the process.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/callback_thread.h"
#include "core/component_base.h"
#include "core/notification_records.h"
#include "platform/clock_watch.h"
#include "platform/dispatching_wait.h"
#include "platform/message_queue.h"
#include "platform/registry.h"
#include "spool/delivery_thread.h"
#include "spool/host_call.h"

namespace revovu {

class CComponent : public CComponentBase {
  public:
    CComponent() = default;
    ~CComponent() override;

    // PVSyncInit and PVSyncExit: switch between created and initialised.
    void SyncInit();
    void SyncExit();
    // Reads the service profiles and the configured port list again while initialised: the
    // port list is made to agree with "Ports" and the ports that came new are brought up. The
    // number of configured ports in service, or -1 when not initialised.
    int32_t Reload();

    // The notifications: to the host's callback on a thread of its own, else to the control
    // through the message window, else -1.
    int32_t OnMessageSent(COutboxEntry* entry) override;
    int32_t OnMessageQueued(COutboxEntry* entry) override;
    int32_t OnMessageDeleted(COutboxEntry* entry) override;
    int32_t OnMessageReceived(ReceivedMessage* message) override;
    int32_t OnInfo(int32_t status, const std::string& text,
                   const std::string& workstation) override;

    // Each gives the bit set of the callbacks now registered (1 info, 2 sent, 4 received,
    // 8 queued, 16 deleted); a null pointer removes a callback.
    int32_t RegisterCallbacks(PVInfoCallback info, PVSentCallback sent,
                              PVReceivedCallback received);
    int32_t RegisterQueuedCallback(PVQueuedCallback queued);
    int32_t RegisterDeletedCallback(PVDeletedCallback deleted);

    // Checks the "|"-separated message record against its service and queues it: 0 and the
    // entry's identifier through messageId, or the status code that refused it.
    int32_t Submit(std::string_view record, const std::string& workstation, int32_t* messageId);

    // The component's values under its registry key; 1 when written.
    int32_t SaveSettings(bool includePorts);
    // Brings the named port (all ports for an empty name) up: PIN or PUK where the port asks
    // for them, then the device's start-up. The number brought up.
    int32_t BringUpPorts(const std::string& portName, bool askOnError);
    int32_t BringUpPort(const std::string& portName, bool askOnError, bool force);

    // Told after every try of every part, on the outbox thread while it holds the port; the
    // host's progress callback is called on a delivery thread of its own, in order, and all
    // of an entry's progress before its outcome.
    void SetProgressCallback(PVXProgressCallback progress) { progressCallback_ = progress; }
    void OnPartTried(const COutboxEntry& entry, int32_t part, int32_t parts, bool sent) override;

    // Delivery reports go to the host's report callback on a thread of its own, one at a time;
    // without one they are not taken (-1).
    void SetReportCallback(PVXReportCallback report) { reportCallback_ = report; }
    int32_t OnDeliveryReport(const MatchedReport& report) override;

    WindowHandle messageWindow() const { return messageWindow_.load(); }
    // The window message handlers of "PVIMessage".
    intptr_t HandleWindowMessage(uint32_t message, intptr_t wparam, intptr_t lparam);

  private:
    int32_t Start();
    int32_t Stop();
    void CreateMessageWindow();
    intptr_t FireControlEvent(uint32_t message, const void* record);
    void DestroyMessageWindow();
    void LoadSettings(const reg::Key& key);
    bool UnlockSim(const std::string& portName, bool askOnError);
    int32_t RegisteredCallbacks() const;
    // The window message's result, or -1 without a control or a window.
    int32_t SendToControl(uint32_t message, const void* record);
    // The kind of notification that sends the window message.
    static NotificationKind KindOf(uint32_t message);
    void CallInfoCallbackDirectly(int32_t status, const std::string& text,
                                  const std::string& workstation);

    // One notification of each kind at a time.
    Semaphore sentLock_, receivedLock_, infoLock_, queuedLock_, deletedLock_;
    std::atomic<int32_t> sentResult_{-1}, receivedResult_{-1}, infoResult_{-1}, queuedResult_{-1},
        deletedResult_{-1};
    std::atomic<WindowHandle> messageWindow_{0};
    std::atomic<PVXProgressCallback> progressCallback_{nullptr};
    std::atomic<PVXReportCallback> reportCallback_{nullptr};
    Semaphore reportLock_;
    std::atomic<int32_t> reportResult_{-1};
    DeliveryThread progressDelivery_;
    CallbackThreads callbackThreads_;
    // Tells the message window when the system clock is set.
    std::unique_ptr<ClockWatch> clockWatch_;
    // Hosts may start and stop from several threads at once.
    std::mutex lifecycle_;
};

// The module-wide instance: made when the library is loaded, gone when it is unloaded.
CComponent* TheComponent();
void AttachModule();
void DetachModule();

}  // namespace revovu
