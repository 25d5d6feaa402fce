// The reference numbers that tie the parts of one concatenated message together, counted per
// destination in the registry so that they go on across restarts. A receiving phone keys the
// parts it holds by sender and reference: a destination gets 8-bit references until one would
// come round again within a day, and 16-bit references from then on.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace revovu {

// Under the component's key; one value per destination.
inline constexpr const char* kConcatenationReferencesSubkey = "Concatenation References";

struct ConcatenationReference {
    uint16_t number = 0;
    bool sixteenBit = false;
    bool operator==(const ConcatenationReference&) const = default;
};

// What the registry keeps for one destination: the references handed out so far, whether it
// has moved to 16 bits, and while it has not, how many references went out in each of the
// last hours, enough to know whether 256 of them fall within a day.
struct ReferenceRecord {
    uint32_t handedOut = 0;
    bool sixteenBit = false;
    int64_t newestHour = 0;         // hours since the epoch of perHour's first count
    std::vector<uint32_t> perHour;  // newest first

    // "handedOut;bits;newestHour;count,count,..."; nothing for any other text.
    static std::optional<ReferenceRecord> Parse(std::string_view text);
    std::string Text() const;
    // The reference of the next message at that time, counted into the record.
    ConcatenationReference Take(std::chrono::system_clock::time_point now);
};

// The next reference for a concatenated message to the destination. Read and written in one
// registry transaction, so ports sending at once, or several processes, never share one. When
// the registry cannot keep the count the message still goes, with a reference counted in
// this process.
ConcatenationReference TakeConcatenationReference(
    std::string_view destination,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace revovu
