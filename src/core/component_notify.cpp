// Client notification: callbacks on threads of their own, or window messages to the control.
#include "core/component.h"
#include "core/control_events.h"
#include "core/info_text.h"
#include "core/submission.h"
#include "device/gsm_device.h"
#include "pdu/report_status.h"
#include "platform/host_text.h"
#include "spool/host_call.h"
#include "spool/outbox_entry.h"
#include "spool/received_message.h"

namespace revovu {
namespace {

static_assert(kSendRefused == REVOVU_PROTOCOL_REFUSED, "the host hears the device's refusal");

// Holds a notification kind's lock for one notification. One that the host code of the same
// kind causes (a deleted callback that deletes another entry) runs within the notification
// that called that code, which holds the lock and waits for it: it takes none of its own.
class KindLock {
  public:
    KindLock(Semaphore& lock, NotificationKind kind)
        : lock_(HostCallScope::Within(kind) ? nullptr : &lock) {
        if (lock_ != nullptr) {
            lock_->Acquire();
        }
    }
    ~KindLock() {
        if (lock_ != nullptr) {
            lock_->Release();
        }
    }
    KindLock(const KindLock&) = delete;
    KindLock& operator=(const KindLock&) = delete;

  private:
    // Null when nothing was acquired. The choice is made once, at construction, so the destructor
    // releases exactly what this object took.
    Semaphore* lock_;
};

// The converted string is a temporary that lives until the callback expression ends, so a host
// must copy any text it keeps.
std::string Host(const std::string& internal) {
    return InternalToHost(internal);
}

// A queued entry's record: its own number stands where the host's originator stood.
std::string MessageRecordOf(const COutboxEntry& entry) {
    return BuildMessageRecord(entry.serviceName, entry.destination, entry.ownNumber, entry.sendTime,
                              entry.options, entry.text);
}

}  // namespace

// FireControlEvent marks its host call with this kind, so that a notification of the same kind
// caused by the event's handler takes no second lock. kWmMessageDeleted has no kind here because
// the window answers it without firing an event.
NotificationKind CComponent::KindOf(uint32_t message) {
    switch (message) {
        case kWmMessageSent:
            return kSentNotification;
        case kWmMessageReceived:
            return kReceivedNotification;
        case kWmMessageInfo:
            return kInfoNotification;
        case kWmMessageQueued:
            return kQueuedNotification;
        default:
            return kNoNotification;  // fires no event
    }
}

// SendMessage returns only after the window's handler has run, so the record may sit on the
// caller's stack. Window 0, as before SyncInit or after SyncExit, gives -1 just like a missing
// control.
int32_t CComponent::SendToControl(uint32_t message, const void* record) {
    const WindowHandle window = messageWindow();
    if (!ActiveControl() || window == 0) {
        return -1;
    }
    return static_cast<int32_t>(
        SendMessage(window, message, reinterpret_cast<intptr_t>(record), 0));
}

// A registered callback takes the notification and its return value becomes the result; only
// without one does the control get the window message. In both cases the info text follows, still
// under sentLock_, and its own result is dropped.
int32_t CComponent::OnMessageSent(COutboxEntry* entry) {
    if (entry == nullptr) {
        return -1;
    }
    progressDelivery_.Flush();  // the progress of the entry's parts reaches the host first
    KindLock lock(sentLock_, kSentNotification);
    const SentRecord record{
        entry->messageId,       kShortMessage,         entry->workstation,
        entry->status,          entry->protocolResult, entry->parts,
        entry->resendAttempts,  entry->duration,       entry->lastActionTime.value(),
        "SMSC: " + entry->smsc, entry->text,           entry->destination,
        entry->ownNumber};
    int32_t result = -1;
    // Loaded once into a local: another host thread may clear the callback between the test and
    // the call.
    if (PVSentCallback callback = sentCallback_.load()) {
        callbackThreads_.RunAndWait([&] {
            HostCallScope host(kSentNotification);
            sentResult_ =
                callback(record.messageId, record.messageType, Host(record.workstation).c_str(),
                         record.status, record.protocolResult, record.parts, record.resendAttempts,
                         record.duration, record.transmissionTime, Host(record.info).c_str());
        });
        result = sentResult_;
    } else {
        result = SendToControl(kWmMessageSent, &record);
    }
    const unsigned entryId = entry->status == kEntrySent ? kInfoSent : kInfoSendError;
    OnInfo(1, InfoText(entryId, entry->destination, entry->text), entry->workstation);
    return result;
}

int32_t CComponent::OnMessageReceived(ReceivedMessage* message) {
    if (message == nullptr) {
        return -1;
    }
    KindLock lock(receivedLock_, kReceivedNotification);
    const ReceivedRecord record{kShortMessage,      message->originator,
                                message->recipient, message->timeStamp.value(),
                                message->text,      message->info};
    if (PVReceivedCallback callback = receivedCallback_.load()) {
        callbackThreads_.RunAndWait([&] {
            HostCallScope host(kReceivedNotification);
            receivedResult_ = callback(record.messageType, Host(record.originator).c_str(),
                                       Host(record.recipient).c_str(), record.timeStamp,
                                       Host(record.text).c_str(), Host(record.info).c_str());
            // Called straight from this thread once the received callback has returned: it takes
            // no infoLock_, leaves infoResult_ alone and, unlike OnInfo, does not turn to the
            // control when no info callback is registered.
            CallInfoCallbackDirectly(
                1, ReceivedInfoText(record.originator, record.text, message->unknownLanguage), "");
        });
        return receivedResult_;
    }
    return SendToControl(kWmMessageReceived, &record);
}

void CComponent::CallInfoCallbackDirectly(int32_t status, const std::string& text,
                                          const std::string& workstation) {
    if (PVInfoCallback callback = infoCallback_.load()) {
        callback(status, Host(text).c_str(), Host(workstation).c_str());
    }
}

int32_t CComponent::OnInfo(int32_t status, const std::string& text,
                           const std::string& workstation) {
    KindLock lock(infoLock_, kInfoNotification);
    const InfoRecord record{status, text, workstation};
    if (PVInfoCallback callback = infoCallback_.load()) {
        callbackThreads_.RunAndWait([&] {
            HostCallScope host(kInfoNotification);
            infoResult_ = callback(record.status, Host(record.text).c_str(),
                                   Host(record.workstation).c_str());
        });
        return infoResult_;
    }
    return SendToControl(kWmMessageInfo, &record);
}

int32_t CComponent::OnMessageDeleted(COutboxEntry* entry) {
    if (entry == nullptr) {
        return -1;
    }
    KindLock lock(deletedLock_, kDeletedNotification);
    const DeletedRecord record{kShortMessage, entry->workstation, entry->messageId};
    if (PVDeletedCallback callback = deletedCallback_.load()) {
        callbackThreads_.RunAndWait([&] {
            HostCallScope host(kDeletedNotification);
            // If this callback deletes another entry, the inner notification stores its result
            // first; the outer assignment follows when this callback returns, so the value read
            // after the wait is the outer one.
            deletedResult_ =
                callback(record.messageType, Host(record.workstation).c_str(), record.messageId);
        });
        return deletedResult_;
    }
    // The window's handler fires no event for a deletion: the result is 0 when a control and a
    // window exist and -1 when either is missing.
    return SendToControl(kWmMessageDeleted, &record);
}

// Tells both the control and the callback, where the sent, received, info and deleted
// notifications choose one. The result says only whether there was somebody to tell: 0 with a
// callback or a control, -1 with neither.
int32_t CComponent::OnMessageQueued(COutboxEntry* entry) {
    if (entry == nullptr) {
        return -1;
    }
    KindLock lock(queuedLock_, kQueuedNotification);
    QueuedRecord record{
        kShortMessage, MessageRecordOf(*entry), entry->workstation, entry->messageId,
        entry->text,   entry->destination,      entry->ownNumber};
    const bool hasControl = ActiveControl() != nullptr;
    // Must come before the callback branch, which moves the record away.
    SendToControl(kWmMessageQueued, &record);
    if (PVQueuedCallback callback = queuedCallback_.load()) {
        // Not awaited: the callback may run after the submission has returned.
        callbackThreads_.RunDetached([this, callback, record = std::move(record)] {
            queuedResult_ = callback(record.messageType, Host(record.messageRecord).c_str(),
                                     Host(record.workstation).c_str(), record.messageId);
            OnInfo(1, InfoText(kInfoQueued, record.destination, record.text), record.workstation);
        });
        return 0;
    }
    return hasControl ? 0 : -1;
}

// The outbox holds the port here: the host is told on the delivery thread, with no lock of
// the library held, so its callback may call the library.
void CComponent::OnPartTried(const COutboxEntry& entry, int32_t part, int32_t parts, bool sent) {
    if (PVXProgressCallback progress = progressCallback_.load()) {
        // Plain values are copied because the entry may change or vanish before the delivery
        // thread runs this. OnMessageSent flushes this queue, so for an entry of two parts the
        // host hears of both before the outcome.
        progressDelivery_.Post([progress, id = entry.messageId, part, parts, sent] {
            progress(id, part, parts, sent ? 1 : 0);
        });
    }
}

int32_t CComponent::OnDeliveryReport(const MatchedReport& matched) {
    KindLock lock(reportLock_, kReportNotification);
    PVXReportCallback callback = reportCallback_.load();
    if (callback == nullptr) {
        return -1;
    }
    const DeliveryReport& report = matched.report;
    callbackThreads_.RunAndWait([&] {
        HostCallScope host(kReportNotification);
        reportResult_ = callback(matched.messageId, matched.part, report.reportStatus,
                                 pdu::ReportStatusText(report.reportStatus),
                                 report.discharged.value(), Host(report.recipient).c_str());
    });
    return reportResult_;
}

// Each callback has its own bit: with info and received registered the result is 1 | 4 = 5.
int32_t CComponent::RegisteredCallbacks() const {
    return (infoCallback_.load() ? REVOVU_CALLBACK_INFO : 0) |
           (sentCallback_.load() ? REVOVU_CALLBACK_SENT : 0) |
           (receivedCallback_.load() ? REVOVU_CALLBACK_RECEIVED : 0) |
           (queuedCallback_.load() ? REVOVU_CALLBACK_QUEUED : 0) |
           (deletedCallback_.load() ? REVOVU_CALLBACK_DELETED : 0);
}

// All three are replaced in one call, so a null removes that callback: passing sent alone while a
// queued callback is registered gives 2 | 8 = 10. The stores are separate, and a notification in
// between can see a mix of old and new.
int32_t CComponent::RegisterCallbacks(PVInfoCallback info, PVSentCallback sent,
                                      PVReceivedCallback received) {
    infoCallback_ = info;
    sentCallback_ = sent;
    receivedCallback_ = received;
    return RegisteredCallbacks();
}

int32_t CComponent::RegisterQueuedCallback(PVQueuedCallback queued) {
    // A notification that has already loaded the old pointer may still call it after this returns,
    // so the old function must stay valid until running notifications have ended.
    queuedCallback_ = queued;
    return RegisteredCallbacks();
}

int32_t CComponent::RegisterDeletedCallback(PVDeletedCallback deleted) {
    deletedCallback_ = deleted;
    return RegisteredCallbacks();
}

}  // namespace revovu
