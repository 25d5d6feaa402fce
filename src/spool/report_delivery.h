// Delivery reports on their way to the host: each one a device pushed ("+CDS:") or listed
// from its store is matched with the part it is about (the report table) and handed to the
// owner's report notification; a listed one is deleted from the device once the host took it.
// A report is matched under the port list lock, so the send that took its reference has
// always remembered it by then.
#pragma once

#include <cstdint>
#include <vector>

#include "device/delivery_report.h"
#include "spool/delivery_thread.h"
#include "spool/port_list.h"
#include "spool/report_table.h"
#include "spool/spool_clock.h"

namespace revovu {

class CSpoolerBase;

// A report with the part it is about: message identifier -1 and part 0 when no part that
// waits has its reference (sent before a restart, by another program, or too long ago).
struct MatchedReport {
    DeliveryReport report;
    int32_t messageId = -1;
    int32_t part = 0;
    int32_t parts = 0;
};

// GSM 03.40 9.2.3.15: 0x20 to 0x3F say the service centre is still trying, and a final report
// follows; every other status is the last word on the message.
bool IsFinalReportStatus(int32_t status);

class CReportDelivery {
  public:
    CReportDelivery(CSpoolerBase& owner, CPortList& ports, SpoolClock& clock);
    CReportDelivery(const CReportDelivery&) = delete;
    CReportDelivery& operator=(const CReportDelivery&) = delete;

    // A part that asked for a report went out through the port with that reference.
    void Remember(const std::string& port, int32_t reference, int32_t messageId, int32_t part,
                  int32_t parts);
    // Under the port list lock, with the port just listed: the reports its store holds.
    std::vector<MatchedReport> TakeListed(CPort& port);
    // Without the lock: each report to the host, deleted from the device when the host took it
    // (answered 0); the number deleted.
    int32_t Deliver(const CPortList::PortHandle& port, const std::vector<MatchedReport>& reports);
    // On the reader thread: matched and reported on a delivery thread of its own.
    void OnPushedReport(const DeliveryReport& report);
    // Reports what the devices pushed so far and ends that thread; called once the ports are
    // gone.
    void FinishPushedReports() { pushed_.Stop(); }

    CReportTable& table() { return table_; }

  private:
    MatchedReport Match(const DeliveryReport& report);

    CSpoolerBase& owner_;
    CPortList& ports_;
    SpoolClock& clock_;
    CReportTable table_;
    DeliveryThread pushed_;
};

}  // namespace revovu
