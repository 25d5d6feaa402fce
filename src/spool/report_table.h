// The parts that asked for a delivery report and wait for it: a device's "+CMGS:" reference
// (one octet, GSM 03.40 9.2.3.6, so it comes round again) names the message and part a report
// is about. Bounded in size and in age: a report that never comes leaves no trace for ever.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/ole_date.h"

namespace revovu {

// The most parts that wait for a report; beyond it the one that waited longest is forgotten.
inline constexpr size_t kMaxAwaitedReports = 4096;

struct ReportedPart {
    int32_t messageId = -1;
    int32_t part = 0;  // from 1
    int32_t parts = 0;
    OleDate sent;
};

class CReportTable {
  public:
    // The part went out through the port with that reference; a part that waited under the
    // same reference before is forgotten (the reference came round again).
    void Remember(const std::string& port, int32_t reference, const ReportedPart& part);
    // The part a report with that reference is about, nothing when none waits (or one waited
    // longer than the "Report Wait" time before now). A final report ends the wait; a
    // temporary one ("still trying") leaves the part waiting for the final one.
    std::optional<ReportedPart> Find(const std::string& port, int32_t reference, bool final,
                                     const OleDate& now);
    size_t size() const;

  private:
    using Key = std::pair<std::string, int32_t>;
    void ForgetExpired(const OleDate& now);
    void ForgetOldest();

    mutable std::mutex mutex_;  // the outbox adds, the inbox and the reader threads look up
    std::map<Key, ReportedPart> awaited_;
};

}  // namespace revovu
