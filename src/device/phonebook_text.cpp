#include "device/phonebook_text.h"

#include <cstdint>

#include "device/at_parse.h"
#include "device/gsm_device.h"
#include "pdu/gsm_text.h"
#include "pdu/hex_text.h"
#include "pdu/pdu_codec.h"

namespace revovu::phonebook {
namespace {

constexpr std::string_view kGsmCharacterSet = "GSM";

// Four digits per 16-bit unit, the high octet first.
std::string Ucs2Digits(std::string_view text) {
    std::string octets;
    pdu::AppendUcs2(octets, text);
    return CPduCodec::BytesToHex(octets);
}

std::string Encode(std::string_view text, std::string_view characterSet) {
    if (characterSet == kHexCharacterSet) {
        return CPduCodec::BytesToHex(CPduCodec::ConvertAlphabet(text, true));
    }
    if (characterSet == kUcs2CharacterSet) {
        return Ucs2Digits(text);
    }
    return CPduCodec::ConvertAlphabet(text, true);
}

}  // namespace

bool CarriesDigits(std::string_view characterSet) {
    return characterSet == kHexCharacterSet || characterSet == kUcs2CharacterSet;
}

std::optional<std::string> WriteField(std::string_view text, std::string_view characterSet) {
    if (!CarriesDigits(characterSet) && !characterSet.empty() && characterSet != kGsmCharacterSet) {
        return std::nullopt;
    }
    std::string field = Encode(text, characterSet);
    // GSM codes are below 0x80, so a field that is line text is printable: nothing in it ends
    // the command, closes the field or is lost on the line (a NUL, GSM's '@').
    if (!at::IsSafeQuotedText(field) || ReadField(field, characterSet) != text) {
        return std::nullopt;
    }
    return field;
}

std::optional<std::string> ReadField(std::string_view field, std::string_view characterSet) {
    if (!CarriesDigits(characterSet)) {
        return CPduCodec::ConvertAlphabet(field, false);
    }
    const size_t digitsPerCharacter = characterSet == kUcs2CharacterSet ? 4 : 2;
    if (field.size() % digitsPerCharacter != 0 || !pdu::IsHexText(field)) {
        return std::nullopt;
    }
    const std::string octets = CPduCodec::HexToBytes(field);
    if (characterSet == kUcs2CharacterSet) {
        std::string text;
        pdu::AppendTextOfUcs2(text, octets);
        return text;
    }
    return CPduCodec::ConvertAlphabet(octets, false);
}

}  // namespace revovu::phonebook
