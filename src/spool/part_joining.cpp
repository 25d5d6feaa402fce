#include "spool/part_joining.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace revovu {
namespace {

constexpr double kMillisecondsPerDay = 86400000.0;

// The concatenation element of a listed message when it makes the message a part: a sequence
// outside 1 to total (or a total below 2) marks no part, so the message stands alone.
const pdu::Concatenation* PartOf(const StoredMessage& message) {
    if (!message.header.concatenation) {
        return nullptr;
    }
    const pdu::Concatenation& part = *message.header.concatenation;
    const bool valid = part.total >= 2 && part.sequence >= 1 && part.sequence <= part.total;
    return valid ? &part : nullptr;
}

bool SameGroup(const StoredMessage& a, const StoredMessage& b) {
    const pdu::Concatenation& x = *a.header.concatenation;
    const pdu::Concatenation& y = *b.header.concatenation;
    return a.originator == b.originator && x.reference == y.reference && x.total == y.total &&
           x.sixteenBit == y.sixteenBit;
}

HandOver Alone(const StoredMessage& message) {
    return {message, "", {message.index}};
}

// One message's parts as listed: the copies of each sequence in store order.
struct Group {
    const StoredMessage* first = nullptr;                   // the part listed first
    std::vector<std::vector<const ListedMessage*>> copies;  // by sequence - 1
    OleDate oldest;

    bool Complete() const {
        return std::none_of(copies.begin(), copies.end(),
                            [](const auto& sequence) { return sequence.empty(); });
    }
    // Rounded: dates are fractions of a day, and a whole second's difference is a hair off.
    int64_t AgeMs(OleDate now) const {
        return std::llround((now.value() - oldest.value()) * kMillisecondsPerDay);
    }
};

// A part joins a group of its key unless the group holds its sequence with another text: then
// it belongs to another message whose reference came round again, and deleting it as a copy
// would lose it.
bool Takes(const Group& group, const StoredMessage& message, uint8_t sequence) {
    if (!SameGroup(*group.first, message)) {
        return false;
    }
    const std::vector<const ListedMessage*>& copies = group.copies[sequence - 1];
    return copies.empty() || copies[0]->message.text == message.text;
}

std::vector<Group> GroupParts(const std::vector<ListedMessage>& listed,
                              std::vector<HandOver>& wholes) {
    std::vector<Group> groups;
    for (const ListedMessage& entry : listed) {
        const pdu::Concatenation* part = PartOf(entry.message);
        if (part == nullptr) {
            wholes.push_back(Alone(entry.message));
            continue;
        }
        // The newest group first: a reference that came round belongs to the later message.
        auto taking = std::find_if(groups.rbegin(), groups.rend(), [&](const Group& g) {
            return Takes(g, entry.message, part->sequence);
        });
        Group* group = taking != groups.rend() ? &*taking : nullptr;
        if (group == nullptr) {
            groups.push_back({&entry.message,
                              std::vector<std::vector<const ListedMessage*>>(part->total),
                              entry.arrived});
            group = &groups.back();
        }
        group->copies[part->sequence - 1].push_back(&entry);
        if (entry.arrived.value() < group->oldest.value()) {
            group->oldest = entry.arrived;
        }
    }
    return groups;
}

// The places of every copy of the given sequences.
std::vector<int32_t> IndexesOf(const std::vector<const ListedMessage*>& copies) {
    std::vector<int32_t> indexes;
    for (const ListedMessage* copy : copies) {
        indexes.push_back(copy->message.index);
    }
    return indexes;
}

// What a part adds to the joined text: 8-bit data comes with its header's digits in front,
// which belong to the part, not to the message.
std::string_view ShareOfText(const StoredMessage& part) {
    if (part.eightBit == 0 || part.userDataHeader.empty()) {
        return part.text;
    }
    const size_t headerDigits = 2 * (1 + part.userDataHeader.size());
    return std::string_view(part.text).substr(std::min(headerDigits, part.text.size()));
}

HandOver Joined(const Group& group) {
    HandOver joined{
        group.copies[0][0]->message, " Parts:" + std::to_string(group.copies.size()) + ";", {}};
    joined.message.text.clear();
    for (const auto& copies : group.copies) {
        const StoredMessage& part = copies[0]->message;
        joined.message.text += ShareOfText(part);
        if (joined.message.unknownLanguage == 0) {
            joined.message.unknownLanguage = part.unknownLanguage;
        }
        const std::vector<int32_t> indexes = IndexesOf(copies);
        joined.indexes.insert(joined.indexes.end(), indexes.begin(), indexes.end());
    }
    std::sort(joined.indexes.begin(), joined.indexes.end());
    joined.message.index = joined.indexes.front();
    return joined;
}

void AppendAlone(const Group& group, std::vector<HandOver>& handOvers) {
    const std::string total = std::to_string(group.copies.size());
    for (size_t sequence = 0; sequence < group.copies.size(); ++sequence) {
        const auto& copies = group.copies[sequence];
        if (!copies.empty()) {
            handOvers.push_back({copies[0]->message,
                                 " Part:" + std::to_string(sequence + 1) + " of " + total + ";",
                                 IndexesOf(copies)});
        }
    }
}

// The waiting group that goes first when nothing else makes room: the one seen first.
const Group* OldestGroup(const std::vector<Group>& groups) {
    const Group* oldest = nullptr;
    for (const Group& group : groups) {
        if (oldest == nullptr || group.oldest.value() < oldest->oldest.value()) {
            oldest = &group;
        }
    }
    return oldest;
}

std::vector<HandOver> EachAlone(const std::vector<ListedMessage>& listed) {
    std::vector<HandOver> handOvers;
    for (const ListedMessage& entry : listed) {
        handOvers.push_back(Alone(entry.message));
    }
    return handOvers;
}

}  // namespace

std::vector<HandOver> PlanHandOvers(const std::vector<ListedMessage>& listed, OleDate now,
                                    const JoinRules& rules, bool storeFull) {
    if (!rules.join) {
        return EachAlone(listed);
    }
    std::vector<HandOver> handOvers;
    std::vector<Group> groups = GroupParts(listed, handOvers);
    std::vector<Group> waiting;
    for (Group& group : groups) {
        if (group.Complete()) {
            handOvers.push_back(Joined(group));
        } else if (group.AgeMs(now) >= int64_t{rules.timeout} * 1000) {
            AppendAlone(group, handOvers);
        } else {
            waiting.push_back(std::move(group));
        }
    }
    if (storeFull && handOvers.empty() && !waiting.empty()) {
        AppendAlone(*OldestGroup(waiting), handOvers);
    }
    std::stable_sort(handOvers.begin(), handOvers.end(), [](const HandOver& a, const HandOver& b) {
        return a.indexes.front() < b.indexes.front();
    });
    return handOvers;
}

std::vector<ListedMessage> PartArrivals::Note(const std::string& port,
                                              const std::vector<StoredMessage>& listing,
                                              OleDate now) {
    std::vector<ListedMessage> listed;
    std::map<Key, OleDate> seen;
    for (const StoredMessage& message : listing) {
        const pdu::Concatenation* part = PartOf(message);
        if (part == nullptr) {
            listed.push_back({message, now});
            continue;
        }
        const Key key{port,        message.index,  message.originator, part->reference,
                      part->total, part->sequence, part->sixteenBit};
        auto known = firstSeen_.find(key);
        const OleDate arrived = known != firstSeen_.end() ? known->second : now;
        seen.emplace(key, arrived);
        listed.push_back({message, arrived});
    }
    if (listing.empty()) {
        return listed;
    }
    std::erase_if(firstSeen_, [&](const auto& entry) { return std::get<0>(entry.first) == port; });
    firstSeen_.merge(seen);
    return listed;
}

}  // namespace revovu
