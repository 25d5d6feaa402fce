/*
 * Searches the entries by index: FirstFree walks up from the lowest and gives nothing when the
 * book is full, and Find gives null for an index without an entry.
 */
#include "phonebook.h"

namespace revovu::sim {

std::optional<int> Phonebook::FirstFree() const {
    for (int index = firstIndex(); index <= lastIndex(); ++index) {
        if (!entries_.contains(index)) {
            return index;
        }
    }
    return std::nullopt;
}

const PhonebookEntry* Phonebook::Find(int index) const {
    auto found = entries_.find(index);
    return found == entries_.end() ? nullptr : &found->second;
}

}  // namespace revovu::sim
