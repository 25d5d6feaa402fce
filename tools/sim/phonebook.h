// A phonebook store of the device ("SM", "FD", "ON"), 07.07 8.12 to 8.14.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace revovu::sim {

struct PhonebookEntry {
    std::string number;
    int type = 129;
    std::string text;  // UTF-8
};

class Phonebook {
  public:
    // 07.07 leaves the limits to the SIM; these are those of a common one.
    static constexpr int kNumberLength = 40;
    static constexpr int kTextLength = 18;

    explicit Phonebook(int capacity) : capacity_(capacity) {}

    int firstIndex() const { return 1; }
    int lastIndex() const { return capacity_; }
    int capacity() const { return capacity_; }
    int used() const { return static_cast<int>(entries_.size()); }
    bool InRange(int index) const { return index >= firstIndex() && index <= lastIndex(); }
    std::optional<int> FirstFree() const;

    const PhonebookEntry* Find(int index) const;
    void Write(int index, PhonebookEntry entry) { entries_[index] = std::move(entry); }
    void Erase(int index) { entries_.erase(index); }

  private:
    int capacity_;
    std::map<int, PhonebookEntry> entries_;
};

}  // namespace revovu::sim
