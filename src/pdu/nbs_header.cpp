/*
 * Cuts a text into SMS-sized pieces and puts a plain-text header on each. Split measures prefix
 * and text in characters, settles the piece size and count, and only then takes a reference from
 * the object's counter, which the segments of one message share. Segment assembles each piece; the
 * header fields it writes must add up to the overhead Split subtracts.
 */
#include "pdu/nbs_header.h"

#include "pdu/hex_text.h"
#include "platform/utf8.h"

namespace revovu {
namespace {

constexpr size_t kSmsLength = 160;
constexpr size_t kNumberDigits = 6;  // reference, total and sequence, two digits each
constexpr size_t kMaxSegments = 255;

// The first characters of a text, at most count of them: a segment ends between characters.
std::string_view LeadingCharacters(std::string_view text, size_t count) {
    size_t end = 0;
    // Steps by whole decoded characters, so count limits characters while end advances in bytes.
    for (; count > 0 && end < text.size(); --count) {
        end += DecodeUtf8(text.substr(end)).length;
    }
    return text.substr(0, end);
}

}  // namespace

std::string CNbsHeader::Segment(uint8_t reference, uint8_t total, uint8_t sequence,
                                std::string_view chunk) const {
    std::string segment;
    segment.reserve(kSmsLength);
    segment += prefix_;
    segment += kKeyword;
    segment += kDestinationPort;
    segment += kSourcePort;
    pdu::AppendHexOctet(segment, reference);
    pdu::AppendHexOctet(segment, total);
    pdu::AppendHexOctet(segment, sequence);
    segment += kTerminator;
    segment += chunk;
    return segment;
}

// Sizes count characters: the fixed table gives each one code, whatever its UTF-8 length.
int CNbsHeader::Split(std::vector<std::string>& list, std::string_view text) {
    list.clear();
    const size_t prefixLength = CountCharacters(prefix_);
    const size_t textLength = CountCharacters(text);
    if (prefixLength + textLength <= kSmsLength) {
        list.push_back(prefix_ + std::string(text));
        return 1;
    }
    // The increment below leaves 256 after reference 255, which would not fit the two-digit field,
    // so numbering restarts at 1 here.
    if (referenceCounter_ > 255 || referenceCounter_ < 1) {
        referenceCounter_ = 1;
    }
    const size_t overhead = kTerminator.size() + kSourcePort.size() + kDestinationPort.size() +
                            kKeyword.size() + prefixLength + kNumberDigits;
    if (overhead >= kSmsLength) {
        return 0;
    }
    // Without a prefix the overhead is 22 characters, leaving 138: a text of 161 gives (161 + 137)
    // / 138 = 2 segments.
    const size_t chunk = kSmsLength - overhead;
    const size_t total = (textLength + chunk - 1) / chunk;
    if (total > kMaxSegments) {
        return 0;
    }
    const auto reference = static_cast<uint8_t>(referenceCounter_++);
    list.reserve(total);
    for (size_t sequence = 1; sequence <= total; ++sequence) {
        const std::string_view piece = LeadingCharacters(text, chunk);
        list.push_back(
            Segment(reference, static_cast<uint8_t>(total), static_cast<uint8_t>(sequence), piece));
        text.remove_prefix(piece.size());
    }
    return static_cast<int>(list.size());
}

}  // namespace revovu
