/*
 * Wires the ports to the spoolers: pushed messages go to the inbox, pushed reports to the report
 * delivery, and two further callbacks run a spooler at once.
 */
#include "spool/spooler_base.h"

#include "spool/splitter.h"

namespace revovu {

CSpoolerBase::CSpoolerBase(SpoolClock& clock)
    : reports_(*this, ports_, clock),
      inbox_(*this, ports_, clock),
      outbox_(*this, ports_, nbs_, clock),
      ports_(
          [this](const StoredMessage& message) { inbox_.OnPushedMessage(message); },
          [this] { outbox_.RunNow(); },
          PortIndications{[this](const DeliveryReport& report) { reports_.OnPushedReport(report); },
                          [this] { inbox_.RunNow(); }}) {}

CSpoolerBase::~CSpoolerBase() {
    // Both threads end while the ports they use still exist; pushed reports are finished last,
    // when no port remains to add another.
    inbox_.EndThread();
    outbox_.EndThread();
    ports_.RemoveAllPorts(kAnyState);
    reports_.FinishPushedReports();
}

int32_t CSpoolerBase::Split(std::vector<std::string>* parts, const COutboxEntry* entry) const {
    if (parts == nullptr || entry == nullptr) {
        if (parts != nullptr) {
            parts->clear();
        }
        return kNoParts;
    }
    return SplitEntry(*parts, *entry);
}

}  // namespace revovu
