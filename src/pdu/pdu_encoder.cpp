#include "pdu/gsm_text.h"
#include "pdu/hex_text.h"
#include "pdu/pdu_codec.h"
#include "pdu/septets.h"

namespace revovu {
namespace {

constexpr size_t kMaxDestinationDigits = 20;
constexpr size_t kMaxServiceCentreDigits = 40;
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

// Appends length, type of address and swapped semi-octets with the filler F after an odd last
// digit; false, with out as it was, when the number is refused. The destination's length counts
// digits, the SMSC's the octets that follow it.
bool AppendNumber(std::string& out, std::string_view number, NumberField field) {
    const bool international = !number.empty() && number.front() == '+';
    if (international) {
        number.remove_prefix(1);
    }
    const size_t maxDigits =
        field == NumberField::kDestination ? kMaxDestinationDigits : kMaxServiceCentreDigits;
    if (number.empty() || number.size() > maxDigits) {
        return false;
    }
    const size_t n = number.size();
    const size_t start = out.size();
    pdu::AppendHexOctet(
        out, static_cast<uint8_t>(field == NumberField::kDestination ? n : (n + 1) / 2 + 1));
    out += international ? "91" : "81";  // international or unknown, ISDN/E.164 plan
    for (size_t i = 0; i < n; i += 2) {
        const char low = SemiOctetDigit(number[i]);
        const char high = i + 1 < n ? SemiOctetDigit(number[i + 1]) : 'F';
        if (low == 0 || high == 0) {
            out.resize(start);
            return false;
        }
        out.push_back(high);
        out.push_back(low);
    }
    return true;
}

// Appends TP-UDL and TP-UD; false, with out as it was, when the body is refused.
bool AppendUserData(std::string& out, std::string_view body, bool eightBit,
                    pdu::TextCoding coding) {
    if (body.empty()) {
        return false;
    }
    if (eightBit) {
        // The data goes out unchanged, so it must be hexadecimal digits and nothing else. An
        // odd final digit stays in it.
        const size_t octets = body.size() / 2;
        if (octets > kMaxOctets || !pdu::IsHexText(body)) {
            return false;
        }
        pdu::AppendHexOctet(out, static_cast<uint8_t>(octets));
        out += body;
        return true;
    }
    if (coding == pdu::TextCoding::kUcs2) {
        std::string octets;
        pdu::AppendUcs2(octets, body);
        if (octets.size() > kMaxOctets) {
            return false;
        }
        pdu::AppendHexOctet(out, static_cast<uint8_t>(octets.size()));
        for (char octet : octets) {
            pdu::AppendHexOctet(out, static_cast<uint8_t>(octet));
        }
        return true;
    }
    // TP-UDL goes before the septets and is known once they are packed.
    const size_t lengthAt = out.size();
    out += "00";
    const size_t septets = pdu::AppendPackedMessageText(out, body, coding);
    if (septets > pdu::kSeptetsPerMessage) {
        out.resize(lengthAt);
        return false;
    }
    pdu::WriteHexOctet(out.data() + lengthAt, static_cast<uint8_t>(septets));
    return true;
}

// TP-DCS: 8-bit data class 1; else the text's alphabet, as a class 0 (flash) message or
// without a class.
std::string_view DataCoding(bool eightBit, bool flash, pdu::TextCoding coding) {
    if (eightBit) {
        return "F5";
    }
    if (coding == pdu::TextCoding::kUcs2) {
        return flash ? "18" : "08";
    }
    return flash ? "F0" : "00";
}

std::string EncodeNumber(std::string_view number, NumberField field) {
    std::string encoded;
    AppendNumber(encoded, number, field);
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
    std::string codes;
    pdu::AppendGsmCodes(codes, text, pdu::TextCoding::kDefault7Bit);
    std::string hex;
    pdu::AppendPackedSeptets(hex, codes);
    return hex;
}

std::string CPduCodec::EncodeUserData(std::string_view body, bool eightBit,
                                      pdu::TextCoding coding) {
    std::string userData;
    AppendUserData(userData, body, eightBit, coding);
    return userData;
}

std::string CPduCodec::EncodeSubmit(std::string_view number, std::string_view body) const {
    // 0x11: SMS-SUBMIT with a relative validity period; 0x51 adds TP-UDHI, since 8-bit data
    // carries its own user data header. TP-MR 0.
    std::string pdu;
    pdu.reserve(4 + 4 + kMaxDestinationDigits + 6 + 2 + 2 * kMaxOctets + 2);
    pdu += eightBit ? "5100" : "1100";
    if (!AppendNumber(pdu, number, NumberField::kDestination)) {
        return {};
    }
    pdu += "00";  // TP-PID
    pdu += DataCoding(eightBit != 0, flash != 0, coding);
    pdu += "A7";  // TP-VP relative: 12 h + (167 - 143) x 30 min = 24 hours
    if (!AppendUserData(pdu, body, eightBit != 0, coding)) {
        return {};
    }
    return pdu;
}

}  // namespace revovu
