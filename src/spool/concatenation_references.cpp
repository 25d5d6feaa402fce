#include "spool/concatenation_references.h"

#include <atomic>
#include <charconv>
#include <numeric>

#include "platform/registry.h"
#include "platform/timing.h"

namespace revovu {
namespace {

constexpr uint32_t kEightBitReferences = 256;
constexpr uint32_t kSixteenBitReferences = 65536;
// The hour under way and the 24 before it: a day at least, so the count never misses a
// reference that went out within the last 24 hours (one that went out up to an hour earlier
// may count as well, which only makes the switch come sooner).
constexpr size_t kHoursKept = 25;

template <typename Number>
bool ReadNumberText(std::string_view text, Number& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// Splits off the text before the next separator (all of it when there is none).
std::string_view TakeField(std::string_view& rest, char separator) {
    const size_t at = rest.find(separator);
    const std::string_view field = rest.substr(0, at);
    rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
    return field;
}

int64_t HoursSinceEpoch(std::chrono::system_clock::time_point now) {
    return std::chrono::duration_cast<std::chrono::hours>(now.time_since_epoch()).count();
}

// Moves the counts on to the hour of now; a clock set back counts into the newest hour.
void AgeCounts(ReferenceRecord& record, int64_t hour) {
    if (record.perHour.empty() || hour - record.newestHour >= static_cast<int64_t>(kHoursKept)) {
        record.perHour.assign(1, 0);
    } else if (hour > record.newestHour) {
        record.perHour.insert(record.perHour.begin(), static_cast<size_t>(hour - record.newestHour),
                              0);
    }
    record.newestHour = std::max(hour, record.newestHour);
    if (record.perHour.size() > kHoursKept) {
        record.perHour.resize(kHoursKept);
    }
}

std::string ReferencesKeyPath() {
    return std::string(kComponentKey) + "\\" + kConcatenationReferencesSubkey;
}

}  // namespace

std::optional<ReferenceRecord> ReferenceRecord::Parse(std::string_view text) {
    ReferenceRecord record;
    uint32_t bits = 0;
    if (!ReadNumberText(TakeField(text, ';'), record.handedOut) ||
        !ReadNumberText(TakeField(text, ';'), bits) || (bits != 8 && bits != 16) ||
        !ReadNumberText(TakeField(text, ';'), record.newestHour)) {
        return std::nullopt;
    }
    record.sixteenBit = bits == 16;
    while (!text.empty()) {
        uint32_t count = 0;
        if (record.perHour.size() == kHoursKept || !ReadNumberText(TakeField(text, ','), count)) {
            return std::nullopt;
        }
        record.perHour.push_back(count);
    }
    return record;
}

std::string ReferenceRecord::Text() const {
    std::string text = std::to_string(handedOut) + (sixteenBit ? ";16;" : ";8;") +
                       std::to_string(newestHour) + ";";
    for (size_t i = 0; i < perHour.size(); ++i) {
        text += (i == 0 ? "" : ",") + std::to_string(perHour[i]);
    }
    return text;
}

// The reference that comes next repeats the one handed out 256 before it; if that went out
// within the day, every later one would too, so the destination keeps 16 bits from then on.
ConcatenationReference ReferenceRecord::Take(std::chrono::system_clock::time_point now) {
    if (!sixteenBit) {
        AgeCounts(*this, HoursSinceEpoch(now));
        const uint64_t lastDay = std::accumulate(perHour.begin(), perHour.end(), uint64_t{0});
        if (lastDay >= kEightBitReferences) {
            sixteenBit = true;
            perHour.clear();
        }
    }
    const uint32_t range = sixteenBit ? kSixteenBitReferences : kEightBitReferences;
    const ConcatenationReference reference{static_cast<uint16_t>(handedOut % range), sixteenBit};
    ++handedOut;
    if (!sixteenBit) {
        ++perHour.front();
    }
    return reference;
}

ConcatenationReference TakeConcatenationReference(std::string_view destination,
                                                  std::chrono::system_clock::time_point now) {
    std::optional<ConcatenationReference> taken;
    if (auto key = reg::Key::Create(reg::Root::LocalMachine, ReferencesKeyPath())) {
        key->UpdateString(destination, [&](const std::optional<std::string>& stored) {
            // A value that is not a record (typed by hand, cut short) starts the count anew.
            ReferenceRecord record = (stored ? ReferenceRecord::Parse(*stored) : std::nullopt)
                                         .value_or(ReferenceRecord{});
            taken = record.Take(now);
            return std::optional<std::string>(record.Text());
        });
    }
    if (!taken) {
        static std::atomic<uint32_t> unstored{0};
        taken =
            ConcatenationReference{static_cast<uint16_t>(unstored++ % kEightBitReferences), false};
    }
    return *taken;
}

}  // namespace revovu
