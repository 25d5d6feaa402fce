#include <algorithm>

#include "pdu/gsm_text.h"
#include "pdu/hex_reader.h"
#include "pdu/pdu_codec.h"
#include "pdu/septets.h"
#include "pdu/user_data_header.h"

namespace revovu {
namespace {

using pdu::HexReader;

constexpr uint8_t kUserDataHeaderIndicator = 0x40;  // 23.040 9.2.3.23
constexpr size_t kTimeStampLength = 14;

size_t RoundUpToEven(size_t n) {
    return n + (n & 1);
}

constexpr uint8_t kInternational = 0x91;

// Type of number 101 (23.040 9.1.2.5), whatever the numbering plan.
bool IsAlphanumeric(uint8_t typeOfAddress) {
    return (typeOfAddress & 0x70) == 0x50;
}

// A semi-octet is a hexadecimal digit; any other character, which only a broken line holds,
// reads as '?' so that it can pass neither for a digit of another number nor for text.
char SemiOctetCharacter(char c) {
    return pdu::HexDigitValue(c) < 0 ? '?' : c;
}

// A sender name: GSM 7-bit text packed into the address's semi-octets, length x 4 / 7
// characters. A length that counts whole octets makes seven characters (or fifteen) look like
// eight; the eighth is then the 0 of the fill bits, not an at-sign.
std::string AlphanumericAddress(std::string_view digits, size_t semiOctets) {
    std::string codes(semiOctets * 4 / 7, '\0');
    pdu::UnpackSeptetsOfHex(digits, codes.size(), codes.data());
    const bool fillSeptet = semiOctets % 2 == 0 && codes.size() * 7 == semiOctets * 4;
    if (fillSeptet && !codes.empty() && codes.back() == '\0') {
        codes.pop_back();
    }
    std::string name;
    pdu::AppendTextOfGsmCodes(name, codes);
    return name;
}

// Octets of the user data header that leads the user data (its length octet and elements);
// false when the available octets do not hold it.
bool HeaderOctets(std::string_view hex, size_t available, size_t& length) {
    if (available == 0) {
        return false;
    }
    const size_t octets = pdu::HexPairValue(hex[0], hex[1]) + size_t{1};
    if (octets > available) {
        return false;
    }
    length = octets;
    return true;
}

// headerOctets: of the header with its length octet, 0 without one.
bool DecodeSevenBit(std::string_view hex, size_t septetCount, size_t headerOctets,
                    pdu::LanguageShift shift, std::string& text) {
    const size_t present = hex.size() / 2;
    const size_t skipSeptets = (headerOctets * 8 + 6) / 7;  // the header with its fill bits
    if (skipSeptets > septetCount) {
        return false;
    }
    // Septets the data lacks come out as at-signs (GSM 0x00). Octets beyond the septet count's
    // octets stay after the septets as they are.
    const size_t surplus = present > septetCount ? present - septetCount : 0;
    text.resize(septetCount + surplus);
    pdu::UnpackSeptetsOfHex(hex, septetCount, text.data());
    if (surplus > 0) {
        pdu::WriteOctetsOfHex(hex.substr(2 * septetCount), text.data() + septetCount);
    }
    text.erase(0, skipSeptets);
    pdu::ReadGsmCodesInPlace(text, shift);
    return true;
}

void DecodeUcs2(std::string_view hex, size_t available, size_t headerOctets, std::string& text) {
    const std::string octets = CPduCodec::HexToBytes(hex.substr(0, 2 * available));
    text.clear();
    pdu::AppendTextOfUcs2(text, std::string_view(octets).substr(headerOctets));
}

// TP-PI (23.040 9.2.3.27): which optional fields follow in a status report.
constexpr uint8_t kHasProtocol = 0x01;
constexpr uint8_t kHasCoding = 0x02;
constexpr uint8_t kHasUserData = 0x04;
constexpr uint8_t kIndicatorExtension = 0x80;

}  // namespace

const char* DescribeDecodeFailure(DecodeFailure failure) {
    switch (failure) {
        case DecodeFailure::kNone:
            return "decoded";
        case DecodeFailure::kTooShort:
            return "the PDU is too short";
        case DecodeFailure::kServiceCentreBeyondEnd:
            return "the SMSC field runs past the end of the PDU";
        case DecodeFailure::kUnsupportedType:
            return "not an SMS-DELIVER, SMS-SUBMIT or SMS-STATUS-REPORT (TP-MTI 11)";
        case DecodeFailure::kReservedValidityFormat:
            return "SMS-SUBMIT with the reserved validity period format 01";
        case DecodeFailure::kAddressBeyondEnd:
            return "the address runs past the end of the PDU";
        case DecodeFailure::kFieldMissing:
            return "the PDU ends inside its header fields";
        case DecodeFailure::kBadTimeStamp:
            return "a time stamp (TP-SCTS or TP-DT) is not a valid date and time";
        case DecodeFailure::kUserDataMissing:
            return "the PDU ends before TP-UDL";
        case DecodeFailure::kBadUserDataHeader:
            return "the user data header does not fit the user data";
    }
    return "unknown failure";
}

void CPduCodec::Reset() {
    valid = 0;
    address.clear();
    text.clear();
    rawTpdu.clear();
    timeZone = 0;
    timeStamp = OleDate::Invalid();
    firstOctet = -1;
    dataCoding = -1;
    validityPeriod.clear();
    unknownLanguage = 0;
    userDataHeader.clear();
    messageType = -1;
    header = {};
    messageReference = -1;
    dischargeTime = OleDate::Invalid();
    dischargeZone = 0;
    reportStatus = -1;
    failure = DecodeFailure::kNone;
}

int CPduCodec::Fail(DecodeFailure why) {
    failure = why;
    return 0;
}

int CPduCodec::Decode(std::string_view pdu, bool hasSmsc) {
    Reset();
    if (pdu.size() < 3) {
        return Fail(DecodeFailure::kTooShort);
    }
    HexReader reader(pdu);
    if (hasSmsc) {
        uint8_t octets = 0;
        reader.PeekOctet(octets);
        std::string_view field;
        if (!reader.Take(2 + 2 * size_t{octets}, field)) {
            return Fail(DecodeFailure::kServiceCentreBeyondEnd);
        }
        serviceCentre = DecodeAddress(field, true);
    }
    uint8_t first = 0;
    if (!reader.PeekOctet(first)) {
        return Fail(DecodeFailure::kTooShort);
    }
    int result = 0;
    switch (first & 0x03) {  // TP-MTI
        case 0x00:
            result = DecodeDeliver(reader.rest());
            break;
        case 0x01:
            result = DecodeSubmit(reader.rest());
            break;
        case 0x02:  // a listed or pushed PDU comes from the service centre: a report
            result = DecodeStatusReport(reader.rest());
            break;
        default:
            return Fail(DecodeFailure::kUnsupportedType);
    }
    valid = result;
    return result;
}

bool CPduCodec::ReadAddress(HexReader& reader) {
    uint8_t digits = 0;
    if (!reader.PeekOctet(digits)) {
        Fail(DecodeFailure::kAddressBeyondEnd);
        return false;
    }
    std::string_view field;
    if (!reader.Take(4 + RoundUpToEven(digits), field)) {
        Fail(DecodeFailure::kAddressBeyondEnd);
        return false;
    }
    address = DecodeAddress(field, false);
    return true;
}

bool CPduCodec::ReadProtocolAndCoding(HexReader& reader) {
    uint8_t dcs = 0;
    if (!reader.Skip(2) || !reader.ReadOctet(dcs)) {  // TP-PID is not used
        Fail(DecodeFailure::kFieldMissing);
        return false;
    }
    dataCoding = dcs;
    // Bit 2 whatever the coding group, so 8-bit data of any class and group reads as such.
    eightBit = (dcs & 0x04) != 0;
    return true;
}

UserDataForm CPduCodec::FormOfUserData() const {
    UserDataForm form;
    form.eightBit = eightBit != 0;
    form.ucs2 = IsUcs2Coding(static_cast<uint8_t>(dataCoding));
    form.header = (firstOctet & kUserDataHeaderIndicator) != 0;
    return form;
}

// Every TPDU starts alike: kept as received, its first octet read, its type noted.
bool CPduCodec::ReadFirstOctet(std::string_view tpdu, int32_t type, HexReader& reader) {
    rawTpdu = tpdu;
    uint8_t first = 0;
    if (!reader.ReadOctet(first)) {
        Fail(DecodeFailure::kTooShort);
        return false;
    }
    firstOctet = first;
    messageType = type;
    return true;
}

int CPduCodec::DecodeDeliver(std::string_view tpdu) {
    HexReader reader(tpdu);
    if (!ReadFirstOctet(tpdu, pdu::kDeliverType, reader)) {
        return 0;
    }
    if (!ReadAddress(reader) || !ReadProtocolAndCoding(reader)) {
        return 0;
    }
    if (!DecodeTimeStamp(reader.TakeUpTo(kTimeStampLength))) {
        return Fail(DecodeFailure::kBadTimeStamp);
    }
    return DecodeUserData(reader.rest(), FormOfUserData());
}

int CPduCodec::DecodeSubmit(std::string_view tpdu) {
    HexReader reader(tpdu);
    if (!ReadFirstOctet(tpdu, pdu::kSubmitType, reader)) {
        return 0;
    }
    static constexpr size_t kValidityLength[] = {0, 0, 2, 14};  // by TP-VPF, 23.040 9.2.3.3
    const unsigned vpf = (static_cast<unsigned>(firstOctet) >> 3) & 0x03;
    if (vpf == 1) {
        return Fail(DecodeFailure::kReservedValidityFormat);
    }
    uint8_t reference = 0;
    if (!reader.ReadOctet(reference)) {
        return Fail(DecodeFailure::kFieldMissing);
    }
    messageReference = reference;
    if (!ReadAddress(reader) || !ReadProtocolAndCoding(reader)) {
        return 0;
    }
    std::string_view validity;
    if (!reader.Take(kValidityLength[vpf], validity)) {
        return Fail(DecodeFailure::kFieldMissing);
    }
    validityPeriod = validity;
    return DecodeUserData(reader.rest(), FormOfUserData());
}

int CPduCodec::DecodeStatusReport(std::string_view tpdu) {
    HexReader reader(tpdu);
    if (!ReadFirstOctet(tpdu, pdu::kStatusReportType, reader)) {
        return 0;
    }
    uint8_t reference = 0;
    if (!reader.ReadOctet(reference)) {
        return Fail(DecodeFailure::kFieldMissing);
    }
    messageReference = reference;
    if (!ReadAddress(reader)) {
        return 0;
    }
    if (!DecodeTimeStamp(reader.TakeUpTo(kTimeStampLength)) ||
        !ParseTimeStamp(reader.TakeUpTo(kTimeStampLength), dischargeTime, dischargeZone)) {
        return Fail(DecodeFailure::kBadTimeStamp);
    }
    uint8_t status = 0;
    if (!reader.ReadOctet(status)) {
        return Fail(DecodeFailure::kFieldMissing);
    }
    reportStatus = status;
    ReadReportParameters(reader);
    return 1;
}

void CPduCodec::ReadReportParameters(HexReader& reader) {
    eightBit = 0;
    uint8_t indicator = 0;
    if (!reader.ReadOctet(indicator)) {
        return;
    }
    // Further indicator octets follow while the extension bit is set; none of their bits is
    // known, so they are passed over.
    uint8_t extension = indicator;
    while ((extension & kIndicatorExtension) != 0) {
        if (!reader.ReadOctet(extension)) {
            return;
        }
    }
    if ((indicator & kHasProtocol) != 0 && !reader.Skip(2)) {
        return;
    }
    uint8_t dcs = 0;
    if ((indicator & kHasCoding) != 0) {
        if (!reader.ReadOctet(dcs)) {
            return;
        }
        dataCoding = dcs;
        eightBit = (dcs & 0x04) != 0;
    }
    // Text that cannot be read leaves the report as it is, without it.
    if ((indicator & kHasUserData) != 0 && reader.remaining() >= 2 &&
        !DecodeUserData(reader.rest(), FormOfUserData())) {
        text.clear();
        userDataHeader.clear();
        header = {};
        failure = DecodeFailure::kNone;
    }
}

std::string CPduCodec::DecodeAddress(std::string_view field, bool serviceCentre) {
    if (field.size() < 4) {
        return {};
    }
    HexReader reader(field);
    uint8_t length = 0;
    uint8_t type = 0;
    reader.ReadOctet(length);
    reader.ReadOctet(type);
    // The SMSC length counts octets including the type of address.
    const size_t semiOctets = serviceCentre ? (length > 0 ? 2 * size_t{length} - 2 : 0) : length;
    std::string_view digits;
    if (!reader.Take(RoundUpToEven(semiOctets), digits)) {
        return {};
    }
    if (IsAlphanumeric(type)) {
        return AlphanumericAddress(digits, semiOctets);
    }
    std::string number;
    number.reserve(1 + semiOctets);
    if (type == kInternational) {
        number.push_back('+');
    }
    for (size_t i = 0; i < semiOctets; i += 2) {
        number.push_back(SemiOctetCharacter(digits[i + 1]));
        if (i + 1 < semiOctets) {
            number.push_back(SemiOctetCharacter(digits[i]));
        }
    }
    if (serviceCentre && !number.empty() && (number.back() == 'F' || number.back() == 'f')) {
        number.pop_back();  // the filler after an odd number of digits
    }
    return number == "+" ? std::string() : number;
}

bool CPduCodec::ParseTimeStamp(std::string_view scts, OleDate& date, int32_t& zoneQuarters) {
    if (scts.size() != kTimeStampLength) {
        return false;
    }
    // Each pair holds its units digit first (swapped semi-octets).
    int fields[6];
    for (int i = 0; i < 6; ++i) {
        fields[i] = pdu::DecimalPairValue(scts[2 * i + 1], scts[2 * i]);
        if (fields[i] < 0) {
            return false;
        }
    }
    const int year = fields[0] == 99 ? 1999 : 2000 + fields[0];
    const OleDate stamp =
        OleDate::FromFields(year, fields[1], fields[2], fields[3], fields[4], fields[5]);
    if (!stamp.valid()) {
        return false;
    }
    // The zone's first semi-octet (its second character) holds the tens in bits 0-2 and the
    // sign in bit 3; a character that is not a digit counts as 0.
    const int tensAndSign = std::max(pdu::HexDigitValue(scts[13]), 0);
    const int units = std::max(pdu::HexDigitValue(scts[12]), 0);
    const int quarters = (tensAndSign & 0x07) * 10 + units;
    date = stamp;
    zoneQuarters = (tensAndSign & 0x08) ? -quarters : quarters;
    return true;
}

int CPduCodec::DecodeTimeStamp(std::string_view scts) {
    return ParseTimeStamp(scts, timeStamp, timeZone) ? 1 : 0;
}

int CPduCodec::DecodeUserData(std::string_view userData, bool eightBitData) {
    UserDataForm form;
    form.eightBit = eightBitData;
    return DecodeUserData(userData, form);
}

int CPduCodec::DecodeUserData(std::string_view userData, const UserDataForm& form) {
    HexReader reader(userData);
    uint8_t length = 0;
    if (!reader.ReadOctet(length)) {
        return Fail(DecodeFailure::kUserDataMissing);
    }
    const std::string_view data = reader.rest();
    const size_t present = data.size() / 2;
    // TP-UDL counts octets but for 7-bit text, whose header may use what the data holds.
    const bool septets = !form.eightBit && !form.ucs2;
    const size_t available = septets ? present : std::min(present, size_t{length});
    size_t headerOctets = 0;
    if (form.header && HeaderOctets(data, available, headerOctets)) {
        userDataHeader = HexToBytes(data.substr(2, 2 * (headerOctets - 1)));
        header = pdu::ReadHeaderElements(userDataHeader);
    }
    if (form.eightBit) {
        // Kept whole, user data header and all, and not cut to TP-UDL.
        text = data;
        return 1;
    }
    if (form.header && headerOctets == 0) {
        return Fail(DecodeFailure::kBadUserDataHeader);
    }
    if (form.ucs2) {
        DecodeUcs2(data, available, headerOctets, text);
        return 1;
    }
    unknownLanguage = pdu::UnknownLanguage(header.shift);
    return DecodeSevenBit(data, length, headerOctets, header.shift, text)
               ? 1
               : Fail(DecodeFailure::kBadUserDataHeader);
}

}  // namespace revovu
