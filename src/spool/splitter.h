// Turns an outbox entry's text into the texts that go out as separate short messages: the
// room of one part, where a long text is cut, the "k/n " numbering and the add-before text.
// Lengths count units of the coding the parts go out in: septets (an extension character
// takes two) or UTF-16 units (a character beyond U+FFFF takes two); a cut never falls inside
// a character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdu/gsm_text.h"
#include "spool/outbox_entry.h"

namespace revovu {

class CNbsHeader;

inline constexpr size_t kRoomForHex = 280;  // 8-bit data as hexadecimal digits, two per octet
inline constexpr int32_t kNoParts = -1;

// The add-before text goes in front of a part unless it is meant only for messages that ask
// for a delivery notification and this one does not.
bool AddBeforeApplies(const COutboxEntry& entry);

// How the entry's parts are coded and measured: what its alphabet gives the text with the
// add-before text that goes in front. 8-bit data, counted in hexadecimal digits, and narrow-
// band socket segments, cut by characters, keep the fixed table.
pdu::TextCoding PartCoding(const COutboxEntry& entry);

// What one message of the entry holds: 280 hexadecimal digits of 8-bit data, else the units of
// one message in the coding.
size_t RoomOfOneMessage(const COutboxEntry& entry, pdu::TextCoding coding);

// Units of a text in the coding (characters of 8-bit data, which is coded by the fixed table).
size_t UnitsOfText(std::string_view text, pdu::TextCoding coding);

// Empties parts, then fills it with the entry's parts, each complete as it will be sent.
// Gives their number, or kNoParts (parts empty) when the add-before text or the numbering
// leaves no room for a character of the text. Every part takes at least one character of the
// text, so splitting always ends.
int32_t SplitEntry(std::vector<std::string>& parts, const COutboxEntry& entry);

// Whether a long text of the entry goes out concatenated: its service splits and asks for it.
bool Concatenates(const COutboxEntry& entry);

// The parts of a concatenated message and what the user data header of each carries besides
// the concatenation element.
struct ConcatenatedSplit {
    std::vector<std::string> parts;  // a single part goes without a header
    std::string sharedElements;      // 8-bit data: the elements of the data's own header
};

// Splits an entry that concatenates, with room left in every part for the concatenation
// element of 8-bit or 16-bit references. A text that fits one message is SplitEntry's one part.
// Otherwise the add-before text goes once in front of the whole (where the rule applies), and
// the cut falls at the room alone, never inside a character: no numbering, no trimming and no
// socket segments, so the receiver joins the parts into the text as written. 8-bit data starts
// with its own header: its elements (but a concatenation of its own) go into every part and
// its data is cut. Nothing (no parts)
// when the parts would be more than a concatenation can number, or 8-bit data's header does
// not fit it.
ConcatenatedSplit SplitConcatenated(const COutboxEntry& entry, bool sixteenBitReference);

// The parts as the outbox sends them: the narrow-band socket segments of nbs, with the
// add-before text as their prefix, for an entry that asks for them, else SplitEntry; the
// parts of 8-bit references for an entry that concatenates. Their number; 0 (socket segments)
// or kNoParts when none can be made.
int32_t SplitForSending(std::vector<std::string>& parts, const COutboxEntry& entry,
                        CNbsHeader& nbs);

}  // namespace revovu
