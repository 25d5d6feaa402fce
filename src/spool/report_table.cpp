#include "spool/report_table.h"

#include <algorithm>

#include "platform/timing.h"

namespace revovu {
namespace {

// How long a part waits for its report: longer than the one day a service centre keeps a
// message by default (the validity period of AT+CSMP and of the encoder).
const TimingConstant kReportWait{"Report Wait", 3 * 24 * 3600 * 1000};

constexpr double kMsPerDay = 86400000.0;

bool Expired(const ReportedPart& part, const OleDate& now) {
    return (now.value() - part.sent.value()) * kMsPerDay > kReportWait.Ms();
}

}  // namespace

void CReportTable::Remember(const std::string& port, int32_t reference, const ReportedPart& part) {
    std::lock_guard lock(mutex_);
    ForgetExpired(part.sent);
    awaited_.insert_or_assign(Key{port, reference}, part);
    while (awaited_.size() > kMaxAwaitedReports) {
        ForgetOldest();
    }
}

std::optional<ReportedPart> CReportTable::Find(const std::string& port, int32_t reference,
                                               bool final, const OleDate& now) {
    std::lock_guard lock(mutex_);
    ForgetExpired(now);
    auto found = awaited_.find(Key{port, reference});
    if (found == awaited_.end()) {
        return std::nullopt;
    }
    ReportedPart part = found->second;
    if (final) {
        awaited_.erase(found);
    }
    return part;
}

size_t CReportTable::size() const {
    std::lock_guard lock(mutex_);
    return awaited_.size();
}

void CReportTable::ForgetExpired(const OleDate& now) {
    std::erase_if(awaited_, [&](const auto& entry) { return Expired(entry.second, now); });
}

void CReportTable::ForgetOldest() {
    auto oldest = std::min_element(
        awaited_.begin(), awaited_.end(),
        [](const auto& a, const auto& b) { return a.second.sent.value() < b.second.sent.value(); });
    awaited_.erase(oldest);
}

}  // namespace revovu
