// The first level of the component: the spoolers, the port list and the notification slots
// through which they report.
#pragma once

#include <cstdint>
#include <string>

namespace revovu {

class COutboxEntry;
struct ReceivedMessage;

class CSpoolerBase {
public:
    CSpoolerBase() = default;
    CSpoolerBase(const CSpoolerBase&) = delete;
    CSpoolerBase& operator=(const CSpoolerBase&) = delete;
    virtual ~CSpoolerBase() = default;

    // Called with every outbox entry just before it is sent.
    virtual void BeforeSend(COutboxEntry& entry) { (void)entry; }
    virtual int32_t OnMessageSent(COutboxEntry* entry) { return Unhandled(entry); }
    virtual int32_t OnMessageQueued(COutboxEntry* entry) { return Unhandled(entry); }
    virtual int32_t OnMessageDeleted(COutboxEntry* entry) { return Unhandled(entry); }
    virtual int32_t OnMessageReceived(ReceivedMessage* message) { return Unhandled(message); }

private:
    static int32_t Unhandled(const void*) { return 1; }
};

}  // namespace revovu
