// Long texts split in the narrow-band socket manner: every segment starts with a plain-text
// header naming ports, a reference, the segment count and the segment's number, so that a
// receiving phone can put the segments together again. No binary user data header is involved.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace revovu {

class CNbsHeader {
  public:
    // Text put in front of every segment, before the header; the outbox spooler sets it to an
    // entry's add-before text for the length of one Split.
    void SetPrefix(std::string prefix) { prefix_ = std::move(prefix); }
    const std::string& prefix() const { return prefix_; }

    // The reference the next split message gets, 1 to 255 (checked and wrapped before use).
    int32_t referenceCounter() const { return referenceCounter_; }

    // Empties the list and fills it with the segments of the text; returns their number. A text
    // that fits into one SMS together with the prefix is the only element, without a header.
    // 0, with the list empty, when the prefix leaves no room or more than 255 segments would be
    // needed. Only a message that is actually split consumes a reference.
    int Split(std::vector<std::string>& list, std::string_view text);

  private:
    static constexpr std::string_view kKeyword = "//SCKL";
    static constexpr std::string_view kDestinationPort = "15CC";
    static constexpr std::string_view kSourcePort = "15CC";
    static constexpr std::string_view kTerminator = " \r";

    std::string Segment(uint8_t reference, uint8_t total, uint8_t sequence,
                        std::string_view chunk) const;

    std::string prefix_;
    int32_t referenceCounter_ = 1;
};

}  // namespace revovu
