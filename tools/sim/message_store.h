// A message store of the device ("SM", "ME"): numbered places holding messages as they came,
// a raw SMS-DELIVER PDU and/or the fields a text-mode listing shows, and status reports.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "status_report.h"

namespace revovu::sim {

// 07.05 <stat> values.
inline constexpr int kStatRecUnread = 0;
inline constexpr int kStatRecRead = 1;
inline constexpr int kStatStoUnsent = 2;
inline constexpr int kStatStoSent = 3;
inline constexpr int kStatAll = 4;

const char* StatName(int stat);
std::optional<int> StatFromName(std::string_view name);

struct StoredSms {
    int stat = kStatRecUnread;
    std::string pdu;        // hexadecimal, with its service-centre part; empty when none
    std::string from;       // text-mode fields
    std::string timestamp;  // "yy/MM/dd,hh:mm:ss+zz" as given
    std::string text;       // UTF-8
    bool hasText = false;
    // A status report: pdu holds its PDU form, these the fields of its text form.
    std::optional<StatusReport> report;
};

class MessageStore {
  public:
    MessageStore(std::string name, int capacity, int firstIndex);

    const std::string& name() const { return name_; }
    int capacity() const { return capacity_; }
    int firstIndex() const { return firstIndex_; }
    int lastIndex() const { return firstIndex_ + capacity_ - 1; }
    int used() const { return static_cast<int>(messages_.size()); }
    bool InRange(int index) const { return index >= firstIndex_ && index <= lastIndex(); }

    // Into the given place, or the first free one; nothing when that place is taken or
    // outside the store, or the store is full.
    std::optional<int> Add(StoredSms sms, std::optional<int> index = std::nullopt);
    StoredSms* Find(int index);
    void Erase(int index) { messages_.erase(index); }
    void EraseIf(const std::function<bool(const StoredSms&)>& predicate);
    const std::map<int, StoredSms>& messages() const { return messages_; }

  private:
    std::string name_;
    int capacity_;
    int firstIndex_;
    std::map<int, StoredSms> messages_;
};

}  // namespace revovu::sim
