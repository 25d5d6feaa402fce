/*
 * Converts a PIN to its stored value and back. StoredPinValue scrambles first and protects second,
 * and PinFromStoredValue undoes the two in the opposite order. Shifts count positions in the
 * reversed text, so UnscramblePin must shift before it reverses.
 */
#include "device/pin_scramble.h"

#include <algorithm>
#include <cstdint>

#include "platform/data_protection.h"

namespace revovu {
namespace {

constexpr uint8_t kShiftOffset = 7;

// Byte arithmetic wraps, so every byte value survives the round trip.
char Shifted(char c, size_t position, int direction) {
    auto shift = static_cast<uint8_t>(position + kShiftOffset);
    return static_cast<char>(static_cast<uint8_t>(c) + direction * shift);
}

}  // namespace

std::string ScramblePin(std::string_view pin) {
    // "12" is reversed to "21", then shifted by 7 and 8, which gives "99".
    std::string scrambled(pin.rbegin(), pin.rend());
    for (size_t i = 0; i < scrambled.size(); ++i) {
        scrambled[i] = Shifted(scrambled[i], i, +1);
    }
    return scrambled;
}

std::string UnscramblePin(std::string_view scrambled) {
    std::string pin(scrambled);
    for (size_t i = 0; i < pin.size(); ++i) {
        pin[i] = Shifted(pin[i], i, -1);
    }
    std::reverse(pin.begin(), pin.end());
    return pin;
}

std::optional<std::string> StoredPinValue(std::string_view pin) {
    if (pin.empty()) {
        return std::string();
    }
    std::string value = ProtectData(ScramblePin(pin));
    // An empty value already means that there is no PIN, so a failed protection must be reported
    // differently.
    if (value.empty()) {
        return std::nullopt;
    }
    return value;
}

std::string PinFromStoredValue(std::string_view value) {
    std::optional<std::string> scrambled = UnprotectData(value);
    return UnscramblePin(scrambled ? *scrambled : value);
}

}  // namespace revovu
