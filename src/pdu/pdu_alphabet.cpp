#include "pdu/gsm_alphabet.h"
#include "pdu/hex_text.h"
#include "pdu/pdu_codec.h"

namespace revovu {

std::string CPduCodec::ConvertAlphabet(std::string_view text, bool toGsm) {
    std::string converted(text);
    for (char& c : converted) {
        const auto byte = static_cast<uint8_t>(c);
        c = static_cast<char>(toGsm ? pdu::AnsiToGsm(byte) : pdu::GsmToAnsi(byte));
    }
    return converted;
}

std::string CPduCodec::BytesToHex(std::string_view bytes) {
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (char c : bytes) {
        pdu::AppendHexOctet(hex, static_cast<uint8_t>(c));
    }
    return hex;
}

std::string CPduCodec::HexToBytes(std::string_view hex) {
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(pdu::HexPairValue(hex[i], hex[i + 1])));
    }
    return bytes;
}

}  // namespace revovu
