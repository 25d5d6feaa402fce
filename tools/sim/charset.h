// The TE character sets of AT+CSCS (07.07 5.5): how the device writes text fields (text-mode
// messages, phonebook texts) and reads them back. Texts are kept as UTF-8 inside the device.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace revovu::sim {

enum class Charset { Gsm, Ira, Latin1, Ucs2, Hex };

std::optional<Charset> CharsetByName(std::string_view name);
const char* CharsetName(Charset charset);
const std::vector<Charset>& AllCharsets();

// UTF-8 text as the device writes it in the set; what the set cannot show becomes "?".
std::string ToDeviceText(std::string_view utf8, Charset charset);

// Device text back to UTF-8; nothing when it breaks the set's rules (odd or non-hex digits,
// bytes outside the set).
std::optional<std::string> FromDeviceText(std::string_view bytes, Charset charset);

// Characters of a UTF-8 text (what a length limit of the device counts).
size_t CharacterCount(std::string_view utf8);

// Raw bytes as a JSON-safe text: each byte becomes the code point of the same value, so
// nothing is lost and ASCII reads as itself.
std::string BytesAsText(std::string_view bytes);

}  // namespace revovu::sim
