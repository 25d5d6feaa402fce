/*
 * Keeps messages in numbered places and translates between <stat> numbers and their text-mode
 * names. The places run from firstIndex_ to lastIndex(), and the map holds just the taken ones, so
 * a gap left by an erased message is free again.
 */
#include "message_store.h"

#include <array>

namespace revovu::sim {
namespace {

// The position is the <stat> value, so the order must match the kStat constants.
constexpr std::array<const char*, 5> kStatNames = {"REC UNREAD", "REC READ", "STO UNSENT",
                                                   "STO SENT", "ALL"};

}  // namespace

const char* StatName(int stat) {
    return stat >= 0 && stat < static_cast<int>(kStatNames.size()) ? kStatNames[stat] : "";
}

std::optional<int> StatFromName(std::string_view name) {
    for (size_t stat = 0; stat < kStatNames.size(); ++stat) {
        if (name == kStatNames[stat]) {
            return static_cast<int>(stat);
        }
    }
    return std::nullopt;
}

MessageStore::MessageStore(std::string name, int capacity, int firstIndex)
    : name_(std::move(name)), capacity_(capacity), firstIndex_(firstIndex) {}

std::optional<int> MessageStore::Add(StoredSms sms, std::optional<int> index) {
    if (!index) {
        // Takes the lowest free place: with places 1 to 3 and 1 and 3 taken, it picks 2. In a full
        // store index stays empty and the check below refuses.
        for (int place = firstIndex_; place <= lastIndex() && !index; ++place) {
            if (!messages_.contains(place)) {
                index = place;
            }
        }
    }
    if (!index || !InRange(*index) || messages_.contains(*index)) {
        return std::nullopt;
    }
    messages_.emplace(*index, std::move(sms));
    return index;
}

// The pointer stays good until this very message is erased; adding or erasing others does not move
// it.
StoredSms* MessageStore::Find(int index) {
    auto found = messages_.find(index);
    return found == messages_.end() ? nullptr : &found->second;
}

void MessageStore::EraseIf(const std::function<bool(const StoredSms&)>& predicate) {
    std::erase_if(messages_, [&](const auto& entry) { return predicate(entry.second); });
}

}  // namespace revovu::sim
