/*
 * Matches delivery reports with sent parts by port and reference, and hands them to the owner.
 * Listed reports take two steps: they are taken and matched while the caller holds the lock, then
 * delivered without it. Pushed ones are posted to another thread, which holds the lock for
 * matching and has let it go when the owner is told.
 */
#include "spool/report_delivery.h"

#include "pdu/report_status.h"
#include "spool/spooler_base.h"

namespace revovu {

bool IsFinalReportStatus(int32_t status) {
    return pdu::ReportOutcomeOf(status) != pdu::ReportOutcome::kPending;
}

CReportDelivery::CReportDelivery(CSpoolerBase& owner, CPortList& ports, SpoolClock& clock)
    : owner_(owner), ports_(ports), clock_(clock) {}

void CReportDelivery::Remember(const std::string& port, int32_t reference, int32_t messageId,
                               int32_t part, int32_t parts) {
    table_.Remember(port, reference, ReportedPart{messageId, part, parts, clock_.Now()});
}

MatchedReport CReportDelivery::Match(const DeliveryReport& report) {
    MatchedReport matched{report};
    // Without a match the defaults stay, and the report is still passed on.
    if (std::optional<ReportedPart> part =
            table_.Find(report.port, report.messageReference,
                        IsFinalReportStatus(report.reportStatus), clock_.Now())) {
        matched.messageId = part->messageId;
        matched.part = part->part;
        matched.parts = part->parts;
    }
    return matched;
}

std::vector<MatchedReport> CReportDelivery::TakeListed(CPort& port) {
    std::vector<MatchedReport> matched;
    for (const DeliveryReport& report : port.TakeReportList()) {
        matched.push_back(Match(report));
    }
    return matched;
}

int32_t CReportDelivery::Deliver(const CPortList::PortHandle& port,
                                 const std::vector<MatchedReport>& reports) {
    int32_t deleted = 0;
    for (const MatchedReport& report : reports) {
        // Any answer but 0 leaves the report in the device's store and out of the count.
        if (owner_.OnDeliveryReport(report) != 0) {
            continue;
        }
        bool removed = false;
        ports_.RunIfListed(
            port, [&](CPort& listed) { removed = listed.DeleteMessage(report.report.index) == 1; });
        deleted += removed ? 1 : 0;
    }
    return deleted;
}

// The port list lock is taken only to match: the outbox holds it while it sends, so a report
// that came back before the send had noted its reference waits until it has.
void CReportDelivery::OnPushedReport(const DeliveryReport& report) {
    // The report is captured by value, as the caller's may be gone when this runs.
    pushed_.Post([this, report] {
        std::optional<MatchedReport> matched =
            ports_.RunOnPort(report.port, std::optional<MatchedReport>(),
                             [&](CPort&) { return std::optional<MatchedReport>(Match(report)); });
        // Nothing was matched if no listed port has that name; the report is then matched without
        // the lock, so the owner still gets it.
        owner_.OnDeliveryReport(matched ? *matched : Match(report));
    });
}

}  // namespace revovu
