// The first level of the component: the port list, the outbox and the inbox spoolers, the
// narrow-band socket splitter, and the notification slots through which they report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdu/nbs_header.h"
#include "spool/inbox.h"
#include "spool/outbox.h"
#include "spool/port_list.h"
#include "spool/report_delivery.h"
#include "spool/spool_clock.h"

namespace revovu {

class COutboxEntry;
struct ReceivedMessage;

class CSpoolerBase {
  public:
    // The spoolers compare send times with the clock's time and wait by it.
    explicit CSpoolerBase(SpoolClock& clock = SystemSpoolClock());
    CSpoolerBase(const CSpoolerBase&) = delete;
    CSpoolerBase& operator=(const CSpoolerBase&) = delete;
    // Ends both spooler threads and removes every port; waiting entries go without report.
    virtual ~CSpoolerBase();

    // Called with every outbox entry just before it is sent.
    virtual void BeforeSend(COutboxEntry& entry) { (void)entry; }
    virtual int32_t OnMessageSent(COutboxEntry* entry) { return Unhandled(entry); }
    virtual int32_t OnMessageQueued(COutboxEntry* entry) { return Unhandled(entry); }
    virtual int32_t OnMessageDeleted(COutboxEntry* entry) { return Unhandled(entry); }
    // 0 when the host took the message: it may then be deleted from the device.
    virtual int32_t OnMessageReceived(ReceivedMessage* message) { return Unhandled(message); }
    // A delivery report, matched with the part it is about; 0 when the host took it (a listed
    // report is then deleted from the device).
    virtual int32_t OnDeliveryReport(const MatchedReport& report) {
        (void)report;
        return 1;
    }
    // After every try of every part (part counts from 1); sent when the device took it.
    virtual void OnPartTried(const COutboxEntry& entry, int32_t part, int32_t parts, bool sent) {
        (void)entry, (void)part, (void)parts, (void)sent;
    }

    CPortList& ports() { return ports_; }
    COutbox& outbox() { return outbox_; }
    CInbox& inbox() { return inbox_; }
    CReportDelivery& reports() { return reports_; }

    // The parts of an entry's text as the outbox sends them (not the narrow-band socket
    // form); their number, or -1 with the list empty when either is missing or there is no
    // room for text.
    int32_t Split(std::vector<std::string>* parts, const COutboxEntry* entry) const;

    // The "Log-File" setting: the COM log of every port the list makes.
    void SetLogFileName(std::string name) { ports_.SetLogFileName(std::move(name)); }
    std::string LogFileName() const { return ports_.LogFileName(); }

  private:
    static int32_t Unhandled(const void*) { return 1; }

    CNbsHeader nbs_;
    // The spoolers use the ports; the list goes first when the object ends.
    CReportDelivery reports_;
    CInbox inbox_;
    COutbox outbox_;
    CPortList ports_;
};

}  // namespace revovu
