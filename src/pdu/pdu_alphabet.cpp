/*
 * Static conversions of the codec, each building a new string and leaving the codec's fields
 * alone.
 */
#include "pdu/gsm_text.h"
#include "pdu/hex_text.h"
#include "pdu/pdu_codec.h"

namespace revovu {

std::string CPduCodec::ConvertAlphabet(std::string_view text, bool toGsm) {
    std::string converted;
    if (toGsm) {
        pdu::AppendGsmCodes(converted, text, pdu::TextCoding::kDefault7Bit);
    } else {
        pdu::AppendTextOfGsmCodes(converted, text);
    }
    return converted;
}

std::string CPduCodec::BytesToHex(std::string_view bytes) {
    std::string hex(bytes.size() * 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        pdu::WriteHexOctet(&hex[2 * i], static_cast<uint8_t>(bytes[i]));
    }
    return hex;
}

std::string CPduCodec::HexToBytes(std::string_view hex) {
    // Rounding down matches the writer's loop, which stops before an unpaired digit: three
    // characters give one byte, and nothing is written past the end.
    std::string bytes(hex.size() / 2, '\0');
    pdu::WriteOctetsOfHex(hex, bytes.data());
    return bytes;
}

}  // namespace revovu
