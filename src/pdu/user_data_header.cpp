#include "pdu/user_data_header.h"

namespace revovu::pdu {
namespace {

constexpr uint8_t kSingleShift = 0x24;
constexpr uint8_t kLockingShift = 0x25;

}  // namespace

LanguageShift LanguageShiftOf(std::string_view header) {
    LanguageShift shift;
    ForEachHeaderElement(header, [&](uint8_t identifier, std::string_view data) {
        if (data.size() != 1) {
            return;
        }
        const auto language = static_cast<uint8_t>(data[0]);
        if (identifier == kSingleShift) {
            shift.single = language;
        } else if (identifier == kLockingShift) {
            shift.locking = language;
        }
    });
    return shift;
}

}  // namespace revovu::pdu
