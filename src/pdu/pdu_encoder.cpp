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

// The user data header as it leads the user data: its length octet, then the elements; empty
// for no elements.
std::string HeaderWithLength(std::string_view elements) {
    if (elements.empty()) {
        return {};
    }
    std::string header(1, static_cast<char>(elements.size()));
    header += elements;
    return header;
}

// Septets a header with its length octet and fill bits takes, so the text after it starts on a
// septet boundary.
size_t SeptetsOfHeader(size_t octets) {
    return (octets * 8 + 6) / 7;
}

void AppendHexOctets(std::string& out, std::string_view octets) {
    for (char octet : octets) {
        pdu::AppendHexOctet(out, static_cast<uint8_t>(octet));
    }
}

bool AppendEightBitData(std::string& out, std::string_view body, std::string_view header) {
    // The data goes out unchanged, so it must be hexadecimal digits and nothing else. An odd
    // final digit stays in it.
    const size_t octets = header.size() + body.size() / 2;
    if (octets > kMaxOctets || !pdu::IsHexText(body)) {
        return false;
    }
    pdu::AppendHexOctet(out, static_cast<uint8_t>(octets));
    AppendHexOctets(out, header);
    out += body;
    return true;
}

bool AppendUcs2Text(std::string& out, std::string_view body, std::string_view header) {
    std::string octets(header);
    pdu::AppendUcs2(octets, body);
    if (octets.size() > kMaxOctets) {
        return false;
    }
    pdu::AppendHexOctet(out, static_cast<uint8_t>(octets.size()));
    AppendHexOctets(out, octets);
    return true;
}

// The header's octets take the place of the first septets, whose codes are 0, so the fill bits
// between them and the text stay 0.
bool AppendSevenBitTextAfterHeader(std::string& out, std::string_view body, pdu::TextCoding coding,
                                   std::string_view header) {
    const size_t headerSeptets = SeptetsOfHeader(header.size());
    std::string codes(headerSeptets, '\0');
    pdu::AppendGsmCodes(codes, body, coding);
    if (codes.size() > pdu::kSeptetsPerMessage) {
        return false;
    }
    pdu::AppendHexOctet(out, static_cast<uint8_t>(codes.size()));
    const size_t packedAt = out.size();
    pdu::AppendPackedSeptets(out, codes);
    for (size_t i = 0; i < header.size(); ++i) {
        pdu::WriteHexOctet(out.data() + packedAt + 2 * i, static_cast<uint8_t>(header[i]));
    }
    return true;
}

bool AppendSevenBitText(std::string& out, std::string_view body, pdu::TextCoding coding) {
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

// Appends TP-UDL and TP-UD, the header's elements (without their length octet) in front; false,
// with out as it was, when the body is refused.
bool AppendUserData(std::string& out, std::string_view body, bool eightBit, pdu::TextCoding coding,
                    std::string_view elements) {
    if (body.empty() || elements.size() >= kMaxOctets) {
        return false;
    }
    const std::string header = HeaderWithLength(elements);
    const size_t start = out.size();
    bool appended = false;
    if (eightBit) {
        appended = AppendEightBitData(out, body, header);
    } else if (coding == pdu::TextCoding::kUcs2) {
        appended = AppendUcs2Text(out, body, header);
    } else if (!header.empty()) {
        appended = AppendSevenBitTextAfterHeader(out, body, coding, header);
    } else {
        appended = AppendSevenBitText(out, body, coding);
    }
    if (!appended) {
        out.resize(start);
    }
    return appended;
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

constexpr uint8_t kSubmitWithRelativeValidity = 0x11;
constexpr uint8_t kStatusReportRequest = 0x20;
constexpr uint8_t kUserDataHeaderIndicator = 0x40;

}  // namespace

std::size_t pdu::TextRoom(TextCoding coding, bool eightBit, std::size_t headerOctets) {
    const std::size_t used = headerOctets == 0 ? 0 : headerOctets + 1;
    if (used >= kMaxOctets) {
        return 0;
    }
    if (eightBit) {
        return kMaxOctets - used;
    }
    if (coding == TextCoding::kUcs2) {
        return (kMaxOctets - used) / 2;
    }
    return kSeptetsPerMessage - SeptetsOfHeader(used);
}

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

std::string CPduCodec::EncodeUserData(std::string_view body, bool eightBit, pdu::TextCoding coding,
                                      std::string_view header) {
    std::string userData;
    AppendUserData(userData, body, eightBit, coding, header);
    return userData;
}

std::string CPduCodec::EncodeSubmit(std::string_view number, std::string_view body) const {
    // SMS-SUBMIT with a relative validity period; TP-UDHI for a header, and for 8-bit data,
    // which carries its own header when it is given none. TP-MR 0.
    uint8_t first = kSubmitWithRelativeValidity;
    if (eightBit != 0 || !userDataHeader.empty()) {
        first |= kUserDataHeaderIndicator;
    }
    if (statusReportRequest != 0) {
        first |= kStatusReportRequest;
    }
    std::string pdu;
    pdu.reserve(4 + 4 + kMaxDestinationDigits + 6 + 2 + 2 * kMaxOctets + 2);
    pdu::AppendHexOctet(pdu, first);
    pdu += "00";
    if (!AppendNumber(pdu, number, NumberField::kDestination)) {
        return {};
    }
    pdu += "00";  // TP-PID
    pdu += DataCoding(eightBit != 0, flash != 0, coding);
    pdu += "A7";  // TP-VP relative: 12 h + (167 - 143) x 30 min = 24 hours
    if (!AppendUserData(pdu, body, eightBit != 0, coding, userDataHeader)) {
        return {};
    }
    return pdu;
}

}  // namespace revovu
