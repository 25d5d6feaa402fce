/*
 * Translates between phone numbers or times and the hexadecimal octets of SMS PDUs, for delivery
 * reports. ReportedRecipient reads the recipient from a submission; StatusReportPdu and
 * StatusReportFields write one report as a PDU and as text fields. Hex text has two characters per
 * octet, so octet n starts at character 2n. The writers do not check digits and count on values
 * such as StatusReportFromJson lets through.
 */
#include "status_report.h"

#include <cstdio>

#include "pdu_hex.h"

namespace revovu::sim {
namespace {

// 23.040 9.2.3.1: TP-MTI 10 (SMS-STATUS-REPORT) with TP-MMS set (no more messages).
constexpr int kReportFirstOctet = 0x06;
// The type octet carries the plus sign, which has no digit of its own: it is dropped on writing
// and put back on reading.
constexpr int kInternational = 0x91;
constexpr int kUnknownType = 0x81;

// The octet must exist and be hexadecimal, as std::stoi throws otherwise; ReportedRecipient checks
// both first.
int HexOctet(std::string_view hex, size_t octet) {
    return std::stoi(std::string(hex.substr(octet * 2, 2)), nullptr, 16);
}

std::string Octet(int value) {
    char text[3];
    // The mask keeps the result at two digits, all the buffer has room for: 300 gives "2C".
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

// 23.040 9.1.2.3: digits in swapped semi-octets, an odd count padded with F.
std::string SwappedDigits(std::string digits) {
    if (digits.size() % 2 != 0) {
        digits += 'F';
    }
    std::string swapped;
    for (size_t i = 0; i < digits.size(); i += 2) {
        swapped += digits[i + 1];
        swapped += digits[i];
    }
    return swapped;
}

// The digits of a swapped semi-octet field of that many digits; '*', '#' and a to c
// stay as letters the sim does not need to read.
std::string DigitsOf(std::string_view field, size_t count) {
    std::string digits;
    for (size_t i = 0; i + 1 < field.size() && digits.size() < count; i += 2) {
        digits += field[i + 1];
        // In the last pair of an odd count the first character is the padding: "21F3" with a count
        // of 3 gives "123".
        if (digits.size() < count) {
            digits += field[i];
        }
    }
    return digits;
}

// The length octet counts digits, without plus or padding: "+491" becomes "03", "91", "94F1".
std::string AddressField(const std::string& number) {
    const bool international = number.starts_with('+');
    const std::string digits = international ? number.substr(1) : number;
    return Octet(static_cast<int>(digits.size())) +
           Octet(international ? kInternational : kUnknownType) + SwappedDigits(digits);
}

// 23.040 9.2.3.11: "yy/MM/dd,hh:mm:ss+zz" as seven swapped semi-octets, the zone's sign in
// bit 3 of its octet.
std::string TimeStampField(const std::string& stamp) {
    if (stamp.size() != 20) {
        // Keeps the seven octets filled, so the fields after it stay in place.
        return std::string(14, '0');
    }
    std::string field;
    // The offsets are where each two-digit group starts: "24/05/01,12:30:00+08" gives
    // "42501021030080".
    for (size_t at : {0, 3, 6, 9, 12, 15, 18}) {
        field += stamp[at + 1];
        field += stamp[at];
    }
    if (stamp[17] == '-') {
        // The digits are already swapped here: a zone of -08 stands as 80 and becomes 88.
        const int zone = std::stoi(field.substr(12, 2), nullptr, 16) | 0x08;
        field.replace(12, 2, Octet(zone));
    }
    return field;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

}  // namespace

std::optional<std::string> ReportedRecipient(std::string_view tpdu) {
    // First octet, TP-MR, then TP-DA: its digit count, its type, its semi-octets.
    if (!IsHexText(tpdu) || tpdu.size() < 8) {
        return std::nullopt;
    }
    if ((HexOctet(tpdu, 0) & kStatusReportRequest) == 0) {
        return std::nullopt;
    }
    const size_t count = static_cast<size_t>(HexOctet(tpdu, 2));
    // Rounds up for the padded digit: 11 digits take 6 octets, so the TPDU needs at least 20
    // characters.
    const size_t octets = (count + 1) / 2;
    if (tpdu.size() < (4 + octets) * 2) {
        return std::nullopt;
    }
    std::string digits = DigitsOf(tpdu.substr(8, octets * 2), count);
    return HexOctet(tpdu, 3) == kInternational ? "+" + digits : digits;
}

std::string StatusReportPdu(const StatusReport& report, const std::string& serviceCentre) {
    std::string centre;
    if (!serviceCentre.empty()) {
        const bool international = serviceCentre.starts_with('+');
        const std::string digits = international ? serviceCentre.substr(1) : serviceCentre;
        const std::string swapped = SwappedDigits(digits);
        // Unlike in AddressField, the length counts octets and includes the type: the 12 digits of
        // "+491710760000" take 6 octets, so it is 07.
        centre = Octet(static_cast<int>(1 + swapped.size() / 2)) +
                 Octet(international ? kInternational : kUnknownType) + swapped;
    } else {
        centre = "00";
    }
    return centre + Octet(kReportFirstOctet) + Octet(report.reference) +
           AddressField(report.recipient) + TimeStampField(report.submitted) +
           TimeStampField(report.discharged) + Octet(report.status);
}

std::string StatusReportFields(const StatusReport& report) {
    const int type = report.recipient.starts_with('+') ? kInternational : kUnknownType;
    // The numbers are decimal here, unlike in the PDU: the first octet appears as 6 and an
    // international type as 145.
    return std::to_string(kReportFirstOctet) + "," + std::to_string(report.reference) + "," +
           Quoted(report.recipient) + "," + std::to_string(type) + "," + Quoted(report.submitted) +
           "," + Quoted(report.discharged) + "," + std::to_string(report.status);
}

}  // namespace revovu::sim
