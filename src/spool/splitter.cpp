#include "spool/splitter.h"

#include <optional>
#include <string_view>

#include "pdu/nbs_header.h"
#include "platform/text_trim.h"

namespace revovu {
namespace {

constexpr size_t kLookBack = 10;  // characters searched backwards for a cutting point

struct SplitRules {
    std::string_view text;
    std::string_view addBefore;  // empty when it does not apply
    size_t room = 0;             // characters of one part, add-before text not counted
    bool optimize = false;
    bool enumerate = false;
};

bool IsCuttingPoint(char c) {
    return c == ' ' || c == '\r' || c == '\n';
}

std::string PartNumber(size_t number, size_t count) {
    return std::to_string(number) + "/" + std::to_string(count) + " ";
}

// Where to cut numbered + remaining. With optimize splitting the cut moves back to a space or
// line break among the last characters of the would-be part, but never into the number and
// never so far that the part would take no character of the text.
size_t CutPosition(const SplitRules& rules, std::string_view numbered, std::string_view remaining) {
    const size_t total = numbered.size() + remaining.size();
    const size_t cut = std::min(rules.room, total);
    if (!rules.optimize || total <= rules.room) {
        return cut;
    }
    const size_t lowest = numbered.size() + 1;
    for (size_t step = 1; step <= kLookBack && cut >= step && cut - step >= lowest; ++step) {
        const size_t at = cut - step;
        if (IsCuttingPoint(remaining[at - numbered.size()])) {
            return at;
        }
    }
    return cut;
}

// One pass over the whole text with the given part count in the numbers; nothing when the
// number leaves no room for text.
std::optional<std::vector<std::string>> MakePass(const SplitRules& rules, size_t count) {
    std::vector<std::string> parts;
    std::string_view remaining = rules.text;
    size_t number = 1;
    while (!remaining.empty()) {
        if (rules.optimize) {
            remaining = Trim(remaining);
            if (remaining.empty() && !parts.empty()) {
                break;  // trailing white space would go out as a message of its own
            }
        }
        const std::string numbered = rules.enumerate ? PartNumber(number++, count) : "";
        if (numbered.size() >= rules.room) {
            return std::nullopt;
        }
        const size_t textTaken = CutPosition(rules, numbered, remaining) - numbered.size();
        std::string part(rules.addBefore);
        part += numbered;
        part += remaining.substr(0, textTaken);
        parts.push_back(std::move(part));
        remaining.remove_prefix(textTaken);
    }
    return parts;
}

// Repeats the pass until the numbers name at least as many parts as there are; when trimmed
// white space made fewer parts than the estimate, numbers them once more with the real count.
std::optional<std::vector<std::string>> SplitLongText(const SplitRules& rules) {
    size_t estimate = rules.text.size() / rules.room + 1;
    auto parts = MakePass(rules, estimate);
    while (rules.enumerate && parts && parts->size() > estimate) {
        parts = MakePass(rules, ++estimate);
    }
    if (rules.enumerate && parts && parts->size() < estimate) {
        auto renumbered = MakePass(rules, parts->size());
        if (renumbered && renumbered->size() == parts->size()) {
            parts = std::move(renumbered);
        }
    }
    return parts;
}

}  // namespace

bool AddBeforeApplies(const COutboxEntry& entry) {
    return !(entry.useNotificationString && (entry.options & kOptionNotification) == 0);
}

int32_t SplitEntry(std::vector<std::string>& parts, const COutboxEntry& entry) {
    parts.clear();
    // The add-before text takes its room even where it is not put in front.
    const int64_t room = ((entry.options & kOptionHex) ? kRoomForHex : kRoomForText) -
                         static_cast<int64_t>(entry.addBefore.size());
    if (room < 0) {
        return kNoParts;
    }
    const std::string_view addBefore =
        AddBeforeApplies(entry) ? std::string_view(entry.addBefore) : std::string_view();
    if (entry.text.size() <= static_cast<size_t>(room)) {
        parts.push_back(std::string(addBefore) + entry.text);
        return 1;
    }
    if (room == 0) {
        return kNoParts;
    }
    const SplitRules rules{entry.text, addBefore, static_cast<size_t>(room),
                           entry.optimizeSplitting != 0, entry.enumerateSplitting != 0};
    auto made = SplitLongText(rules);
    if (!made) {
        return kNoParts;
    }
    parts = std::move(*made);
    return static_cast<int32_t>(parts.size());
}

int32_t SplitForSending(std::vector<std::string>& parts, const COutboxEntry& entry,
                        CNbsHeader& nbs) {
    if (!entry.splitting || !entry.nbsSplitting) {
        return SplitEntry(parts, entry);
    }
    // The add-before text goes in front of every segment, whatever the add-before rule says.
    nbs.SetPrefix(entry.addBefore);
    const int32_t count = nbs.Split(parts, entry.text);
    nbs.SetPrefix({});
    return count;
}

}  // namespace revovu
