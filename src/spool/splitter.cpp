#include "spool/splitter.h"

#include <mutex>
#include <optional>

#include "pdu/hex_text.h"
#include "pdu/nbs_header.h"
#include "pdu/pdu_codec.h"
#include "pdu/user_data_header.h"
#include "platform/text_trim.h"
#include "platform/utf8.h"

namespace revovu {
namespace {

constexpr size_t kLookBack = 10;  // characters searched backwards for a cutting point

struct SplitRules {
    std::string_view text;
    std::string_view addBefore;  // empty when it does not apply
    pdu::TextCoding coding = pdu::TextCoding::kDefault7Bit;
    size_t room = 0;  // units of one part, add-before text not counted
    bool optimize = false;
    bool enumerate = false;
};

bool IsCuttingPoint(char c) {
    return c == ' ' || c == '\r' || c == '\n';
}

bool IsSocketSplitting(const COutboxEntry& entry) {
    return entry.splitting && entry.nbsSplitting;
}

bool IsEightBit(const COutboxEntry& entry) {
    return (entry.options & kOptionHex) != 0;
}

std::string PartNumber(size_t number, size_t count) {
    return std::to_string(number) + "/" + std::to_string(count) + " ";
}

// Bytes of the remaining text that go into a part with room for textRoom units of it: as many
// whole characters as fit, or with optimize splitting, when not all of them fit, fewer: up to
// a space or line break among the last ten, but never so few that the part takes no character.
size_t TextTaken(const SplitRules& rules, size_t textRoom, std::string_view remaining) {
    std::vector<size_t> starts;  // where each character that fits begins
    size_t bytes = 0;
    size_t units = 0;
    while (bytes < remaining.size()) {
        const Utf8Char c = DecodeUtf8(remaining.substr(bytes));
        const size_t unitsOfChar = pdu::UnitsOf(c.codePoint, rules.coding);
        if (units + unitsOfChar > textRoom) {
            break;
        }
        starts.push_back(bytes);
        units += unitsOfChar;
        bytes += c.length;
    }
    if (!rules.optimize || bytes == remaining.size()) {
        return bytes;
    }
    for (size_t step = 1; step <= kLookBack && step < starts.size(); ++step) {
        const size_t at = starts[starts.size() - step];
        if (IsCuttingPoint(remaining[at])) {
            return at;
        }
    }
    return bytes;
}

// One pass over the whole text with the given part count in the numbers; nothing when the
// number leaves no room for the next character of the text.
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
        // The number is ASCII: one unit a character in every coding.
        const std::string numbered = rules.enumerate ? PartNumber(number++, count) : "";
        if (numbered.size() >= rules.room) {
            return std::nullopt;
        }
        const size_t textTaken = TextTaken(rules, rules.room - numbered.size(), remaining);
        if (textTaken == 0 && !remaining.empty()) {
            return std::nullopt;  // a character wider than the room left
        }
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
    size_t estimate = UnitsOfText(rules.text, rules.coding) / rules.room + 1;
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

// Parts a concatenation can number: its total is one octet.
constexpr size_t kMostConcatenatedParts = 255;

size_t ConcatenationElementOctets(bool sixteenBit) {
    pdu::HeaderElements elements;
    elements.concatenation = pdu::Concatenation{0, 1, 1, sixteenBit};
    return pdu::WriteHeaderElements(elements).size();
}

// 8-bit data written as hexadecimal digits: its own header (the length octet, then the
// elements) and the data after it; nothing when the header is not there whole.
struct HexWithHeader {
    std::string elements;  // as bytes
    std::string_view data;
};

std::optional<HexWithHeader> SplitOffOwnHeader(std::string_view hex) {
    if (hex.size() < 2 || !pdu::IsHexText(hex.substr(0, 2))) {
        return std::nullopt;
    }
    const size_t headerDigits =
        2 + 2 * static_cast<uint8_t>(CPduCodec::HexToBytes(hex.substr(0, 2))[0]);
    if (headerDigits > hex.size() || !pdu::IsHexText(hex.substr(0, headerDigits))) {
        return std::nullopt;
    }
    return HexWithHeader{CPduCodec::HexToBytes(hex.substr(2, headerDigits - 2)),
                         hex.substr(headerDigits)};
}

// The elements every part carries beside its own concatenation: the data's, less any
// concatenation of its own, which the new parts would contradict.
std::string ElementsBesideConcatenation(std::string_view elements) {
    constexpr uint8_t kEightBitConcatenation = 0x00, kSixteenBitConcatenation = 0x08;
    std::string kept;
    pdu::ForEachHeaderElement(elements, [&](uint8_t identifier, std::string_view data) {
        if (identifier != kEightBitConcatenation && identifier != kSixteenBitConcatenation) {
            kept.push_back(static_cast<char>(identifier));
            kept.push_back(static_cast<char>(data.size()));
            kept += data;
        }
    });
    return kept;
}

// Cuts 8-bit data into pieces of whole octets, each with room for the header.
std::optional<ConcatenatedSplit> SplitConcatenatedData(const COutboxEntry& entry,
                                                       size_t concatenationOctets) {
    std::optional<HexWithHeader> own = SplitOffOwnHeader(entry.text);
    if (!own) {
        return std::nullopt;
    }
    std::string shared = ElementsBesideConcatenation(own->elements);
    const size_t roomDigits =
        2 * pdu::TextRoom(pdu::TextCoding::kDefault7Bit, true, concatenationOctets + shared.size());
    if (roomDigits == 0 || own->data.empty()) {
        return std::nullopt;
    }
    ConcatenatedSplit split{{}, std::move(shared)};
    for (size_t at = 0; at < own->data.size(); at += roomDigits) {
        split.parts.emplace_back(own->data.substr(at, roomDigits));
    }
    return split;
}

std::optional<ConcatenatedSplit> SplitConcatenatedText(const COutboxEntry& entry,
                                                       size_t concatenationOctets) {
    const pdu::TextCoding coding = PartCoding(entry);
    const std::string whole = (AddBeforeApplies(entry) ? entry.addBefore : "") + entry.text;
    const SplitRules rules{whole, {},   coding, pdu::TextRoom(coding, false, concatenationOctets),
                           false, false};
    auto parts = MakePass(rules, 0);
    if (!parts) {
        return std::nullopt;
    }
    return ConcatenatedSplit{std::move(*parts), {}};
}

// The text and the add-before text, which takes its room even where it is not put in front.
bool FitsOneMessage(const COutboxEntry& entry) {
    const pdu::TextCoding coding = PartCoding(entry);
    return UnitsOfText(entry.text, coding) + UnitsOfText(entry.addBefore, coding) <=
           RoomOfOneMessage(entry, coding);
}

}  // namespace

bool AddBeforeApplies(const COutboxEntry& entry) {
    return !(entry.useNotificationString && (entry.options & kOptionNotification) == 0);
}

pdu::TextCoding PartCoding(const COutboxEntry& entry) {
    if (IsEightBit(entry) || IsSocketSplitting(entry)) {
        return pdu::TextCoding::kDefault7Bit;
    }
    const pdu::TextCoding ofText = pdu::CodingFor(entry.text, entry.alphabet);
    if (ofText == pdu::TextCoding::kUcs2 || !AddBeforeApplies(entry)) {
        return ofText;
    }
    return pdu::CodingFor(entry.addBefore, entry.alphabet);
}

size_t RoomOfOneMessage(const COutboxEntry& entry, pdu::TextCoding coding) {
    return IsEightBit(entry) ? kRoomForHex : pdu::UnitsPerMessage(coding);
}

size_t UnitsOfText(std::string_view text, pdu::TextCoding coding) {
    return pdu::MeasureText(text, coding).units;
}

int32_t SplitEntry(std::vector<std::string>& parts, const COutboxEntry& entry) {
    parts.clear();
    const pdu::TextCoding coding = PartCoding(entry);
    // The add-before text takes its room even where it is not put in front.
    const size_t message = RoomOfOneMessage(entry, coding);
    const size_t addBeforeUnits = UnitsOfText(entry.addBefore, coding);
    if (addBeforeUnits > message) {
        return kNoParts;
    }
    const size_t room = message - addBeforeUnits;
    const std::string_view addBefore =
        AddBeforeApplies(entry) ? std::string_view(entry.addBefore) : std::string_view();
    if (UnitsOfText(entry.text, coding) <= room) {
        parts.push_back(std::string(addBefore) + entry.text);
        return 1;
    }
    if (room == 0) {
        return kNoParts;
    }
    const SplitRules rules{entry.text,
                           addBefore,
                           coding,
                           room,
                           entry.optimizeSplitting != 0,
                           entry.enumerateSplitting != 0};
    auto made = SplitLongText(rules);
    if (!made) {
        return kNoParts;
    }
    parts = std::move(*made);
    return static_cast<int32_t>(parts.size());
}

bool Concatenates(const COutboxEntry& entry) {
    return entry.splitting && entry.concatenate;
}

ConcatenatedSplit SplitConcatenated(const COutboxEntry& entry, bool sixteenBitReference) {
    if (FitsOneMessage(entry)) {
        ConcatenatedSplit single;
        SplitEntry(single.parts, entry);
        return single;
    }
    const size_t octets = ConcatenationElementOctets(sixteenBitReference);
    std::optional<ConcatenatedSplit> split = IsEightBit(entry)
                                                 ? SplitConcatenatedData(entry, octets)
                                                 : SplitConcatenatedText(entry, octets);
    if (!split || split->parts.size() > kMostConcatenatedParts) {
        return {};
    }
    return std::move(*split);
}

int32_t SplitForSending(std::vector<std::string>& parts, const COutboxEntry& entry,
                        CNbsHeader& nbs) {
    if (Concatenates(entry)) {
        parts = SplitConcatenated(entry, false).parts;
        return parts.empty() ? kNoParts : static_cast<int32_t>(parts.size());
    }
    if (!IsSocketSplitting(entry)) {
        return SplitEntry(parts, entry);
    }
    // Ports that send in parallel split at once: the header's prefix and its reference
    // counter are shared.
    static std::mutex nbsMutex;
    std::lock_guard lock(nbsMutex);
    // The add-before text goes in front of every segment, whatever the add-before rule says.
    nbs.SetPrefix(entry.addBefore);
    const int32_t count = nbs.Split(parts, entry.text);
    nbs.SetPrefix({});
    return count;
}

}  // namespace revovu
