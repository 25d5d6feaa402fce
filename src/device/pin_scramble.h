// How the SIM PIN is kept in the registry: scrambled (reversed, each character shifted by its
// position plus a fixed offset), then protected under the machine key. The scrambling keeps
// the value unreadable at a glance; the protection is what keeps it secret.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace revovu {

std::string ScramblePin(std::string_view pin);
std::string UnscramblePin(std::string_view scrambled);

// The "PIN" value for a PIN: empty for an empty PIN; nullopt when the PIN cannot be protected
// (no usable machine key), so it is never written scrambled only.
std::optional<std::string> StoredPinValue(std::string_view pin);
// The PIN of a "PIN" value. A value that does not unprotect (written before protection, or
// changed) is taken as the scrambled form alone.
std::string PinFromStoredValue(std::string_view value);

}  // namespace revovu
