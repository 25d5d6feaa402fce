/*
 * Keeps one delivery report for each message and part, and answers from them whether the message
 * is finished and delivered. Take fills the map as reports arrive; the other methods read it and
 * are given the number of parts, since the map alone cannot show that a part is missing.
 */
#include "send_reports.h"

#include <iostream>

#include "ole_time.h"
#include "pdu/report_status.h"

namespace revovu::cli {
namespace {

// A part that failed for good is final too, so a wait for final reports also ends on failure.
bool IsFinal(int32_t status) {
    return pdu::ReportOutcomeOf(status) != pdu::ReportOutcome::kPending;
}

bool IsDelivered(int32_t status) {
    return pdu::ReportOutcomeOf(status) == pdu::ReportOutcome::kDelivered;
}

}  // namespace

bool PartReports::Take(const DeliveryNote& note) {
    if (note.id < 1 || note.part < 1) {
        return false;  // another program's, or one sent before: it stays for its owner
    }
    // try_emplace leaves an existing note alone. Pending then delivered ends as delivered, and so
    // does delivered then pending; a second final report is taken but changes nothing.
    auto [it, added] = notes_.try_emplace({note.id, note.part}, note);
    if (!added && !IsFinal(it->second.status)) {
        it->second = note;
    }
    return true;
}

// The pointer leads into the map. It stays valid while other reports are added, and Take no longer
// overwrites a final note.
const DeliveryNote* PartReports::Final(int32_t id, int32_t part) const {
    auto found = notes_.find({id, part});
    return found != notes_.end() && IsFinal(found->second.status) ? &found->second : nullptr;
}

bool PartReports::Complete(int32_t id, int32_t parts) const {
    for (int32_t part = 1; part <= parts; ++part) {
        if (Final(id, part) == nullptr) {
            return false;
        }
    }
    // With no parts the loop checks nothing, so a count of 0 must not pass as complete.
    return parts > 0;
}

// False also covers parts that are missing or pending; Complete tells those from a failed
// delivery.
bool PartReports::AllDelivered(int32_t id, int32_t parts) const {
    for (int32_t part = 1; part <= parts; ++part) {
        const DeliveryNote* note = Final(id, part);
        if (note == nullptr || !IsDelivered(note->status)) {
            return false;
        }
    }
    return parts > 0;
}

void PartReports::Print(int32_t id, int32_t parts) const {
    for (int32_t part = 1; part <= parts; ++part) {
        std::cout << "part " << part << "/" << parts << ": ";
        // Looks in the map directly, not through Final, so that a temporary report is shown as
        // well.
        auto found = notes_.find({id, part});
        if (found == notes_.end()) {
            std::cout << "no report came\n";
            continue;
        }
        const DeliveryNote& note = found->second;
        std::cout << note.statusText << " (status " << note.status << ") at "
                  << ShownTime(note.discharged) << (IsFinal(note.status) ? "" : ", no final report")
                  << "\n";
    }
}

json_style::json PartReports::AsJson(int32_t id, int32_t parts) const {
    json_style::json all = json_style::json::array();
    for (int32_t part = 1; part <= parts; ++part) {
        auto found = notes_.find({id, part});
        if (found == notes_.end()) {
            // A part without a report still gets an entry with the same keys, so part n is at
            // index n - 1.
            all.push_back({{"part", part},
                           {"status", nullptr},
                           {"status_text", nullptr},
                           {"final", false},
                           {"discharged", nullptr}});
            continue;
        }
        const DeliveryNote& note = found->second;
        all.push_back({{"part", part},
                       {"status", note.status},
                       {"status_text", note.statusText},
                       {"final", IsFinal(note.status)},
                       {"discharged", json_style::LocalTime(note.discharged)}});
    }
    return all;
}

}  // namespace revovu::cli
