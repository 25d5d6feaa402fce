#include "pdu/hex_text.h"
#include "pdu/pdu_codec.h"
#include "pdu/septets.h"

namespace revovu {
namespace {

constexpr size_t kMaxDestinationDigits = 20;
constexpr size_t kMaxServiceCentreDigits = 40;
constexpr size_t kMaxSeptets = 160;
constexpr size_t kMaxOctets = 140;

// The semi-octet that carries a character of a number (GSM 04.08 10.5.4.7), as its hexadecimal
// digit; 0 for a character no semi-octet carries. Refusing the rest keeps anything a host or a
// device might slip into a number (a quote, CR, Ctrl-Z) out of the AT dialogue.
char SemiOctetDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c;
    }
    switch (c) {
        case '*':
            return 'A';
        case '#':
            return 'B';
        case 'a':
            return 'C';
        case 'b':
            return 'D';
        case 'c':
            return 'E';
        default:
            return 0;
    }
}

enum class NumberField { kDestination, kServiceCentre };

// Length, type of address and swapped semi-octets with the filler F after an odd last digit.
// The destination's length counts digits, the SMSC's the octets that follow it.
std::string EncodeNumber(std::string_view number, NumberField field) {
    const bool international = !number.empty() && number.front() == '+';
    if (international) {
        number.remove_prefix(1);
    }
    const size_t maxDigits =
        field == NumberField::kDestination ? kMaxDestinationDigits : kMaxServiceCentreDigits;
    if (number.empty() || number.size() > maxDigits) {
        return {};
    }
    const size_t n = number.size();
    std::string encoded;
    encoded.reserve(4 + n + 1);
    pdu::AppendHexOctet(
        encoded, static_cast<uint8_t>(field == NumberField::kDestination ? n : (n + 1) / 2 + 1));
    encoded += international ? "91" : "81";  // international or unknown, ISDN/E.164 plan
    for (size_t i = 0; i < n; i += 2) {
        const char low = SemiOctetDigit(number[i]);
        const char high = i + 1 < n ? SemiOctetDigit(number[i + 1]) : 'F';
        if (low == 0 || high == 0) {
            return {};
        }
        encoded.push_back(high);
        encoded.push_back(low);
    }
    return encoded;
}

}  // namespace

std::string CPduCodec::EncodeAddress(std::string_view number) {
    return EncodeNumber(number, NumberField::kDestination);
}

std::string CPduCodec::EncodeServiceCentre(std::string_view number) {
    return EncodeNumber(number, NumberField::kServiceCentre);
}

std::string CPduCodec::Pack7Bit(std::string_view text) {
    std::string hex;
    pdu::AppendPackedSeptets(hex, text);
    return hex;
}

std::string CPduCodec::EncodeUserData(std::string_view body, bool eightBit) {
    if (body.empty()) {
        return {};
    }
    std::string userData;
    if (eightBit) {
        // The data goes out unchanged, so it must be hexadecimal digits and nothing else. An
        // odd final digit stays in it.
        const size_t octets = body.size() / 2;
        if (octets > kMaxOctets || !pdu::IsHexText(body)) {
            return {};
        }
        userData.reserve(2 + body.size());
        pdu::AppendHexOctet(userData, static_cast<uint8_t>(octets));
        userData += body;
        return userData;
    }
    if (body.size() > kMaxSeptets) {
        return {};
    }
    userData.reserve(2 + (body.size() * 7 + 7) / 8 * 2);
    pdu::AppendHexOctet(userData, static_cast<uint8_t>(body.size()));
    pdu::AppendPackedSeptets(userData, body);
    return userData;
}

std::string CPduCodec::EncodeSubmit(std::string_view number, std::string_view body) const {
    const std::string destination = EncodeAddress(number);
    if (destination.empty()) {
        return {};
    }
    const std::string userData = EncodeUserData(body, eightBit != 0);
    if (userData.empty()) {
        return {};
    }
    // 0x11: SMS-SUBMIT with a relative validity period; 0x51 adds TP-UDHI, since 8-bit data
    // carries its own user data header. TP-MR 0, TP-PID 0.
    std::string pdu;
    pdu.reserve(4 + destination.size() + 6 + userData.size());
    pdu += eightBit ? "5100" : "1100";
    pdu += destination;
    pdu += "00";
    // TP-DCS: 8-bit data class 1, or default alphabet class 0 (flash), or default alphabet.
    pdu += eightBit ? "F5" : flash ? "F0" : "00";
    pdu += "A7";  // TP-VP relative: 12 h + (167 - 143) x 30 min = 24 hours
    pdu += userData;
    return pdu;
}

}  // namespace revovu
