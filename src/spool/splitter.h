// Turns an outbox entry's text into the texts that go out as separate short messages: the
// room of one part, where a long text is cut, the "k/n " numbering and the add-before text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "spool/outbox_entry.h"

namespace revovu {

class CNbsHeader;

inline constexpr int32_t kRoomForText = 160;
inline constexpr int32_t kRoomForHex = 280;  // 8-bit data as hexadecimal digits, two per octet
inline constexpr int32_t kNoParts = -1;

// The add-before text goes in front of a part unless it is meant only for messages that ask
// for a delivery notification and this one does not.
bool AddBeforeApplies(const COutboxEntry& entry);

// Empties parts, then fills it with the entry's parts, each complete as it will be sent.
// Gives their number, or kNoParts (parts empty) when the add-before text or the numbering
// leaves no room for text. Every part takes at least one character of the text, so
// splitting always ends.
int32_t SplitEntry(std::vector<std::string>& parts, const COutboxEntry& entry);

// The parts as the outbox sends them: the narrow-band socket segments of nbs, with the
// add-before text as their prefix, for an entry that asks for them, else SplitEntry. Their
// number; 0 (socket segments) or kNoParts when none can be made.
int32_t SplitForSending(std::vector<std::string>& parts, const COutboxEntry& entry,
                        CNbsHeader& nbs);

}  // namespace revovu
