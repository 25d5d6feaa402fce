// Protection for secrets kept in the registry (the stored SIM PIN): libsodium's secretbox
// under a random 32-byte machine key in a file beside the registry database. Anyone who can
// read both files can read the secret; no one else can, and a changed value is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace revovu {

// The hexadecimal text of a fresh nonce followed by the box; the machine key is made at first
// use. Empty when there is no usable machine key (never the case for a real result).
std::string ProtectData(std::string_view plain);

// The protected text back; nullopt when the value is not one protected under this machine's
// key (not hexadecimal, too short, changed, another key, or no key at all).
std::optional<std::string> UnprotectData(std::string_view protectedHex);

// "machine.key" in the directory of the registry database.
std::string MachineKeyPath();

}  // namespace revovu
