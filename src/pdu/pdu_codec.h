// SMS PDUs of GSM 03.40 as hexadecimal text: the SMS-SUBMIT encoder that outgoing messages go
// through, and the decoder for the SMS-DELIVER (and stored SMS-SUBMIT) PDUs a device lists and
// the SMS-STATUS-REPORT PDUs it lists or pushes. The codec is pure: text in, fields out; it
// opens nothing, logs nothing and keeps no counter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdu/gsm_text.h"
#include "pdu/user_data_header.h"
#include "platform/ole_date.h"

namespace revovu {

namespace pdu {
class HexReader;

// Most units of text (septets, 16-bit units or octets of 8-bit data) one message carries after a
// user data header of headerOctets element octets; 0 means no header, else the header's length
// octet and, for 7-bit text, its fill bits count too. A 6-octet concatenation header with its
// length octet leaves 153 septets, 67 UCS2 units or 134 octets.
std::size_t TextRoom(TextCoding coding, bool eightBit, std::size_t headerOctets);

// The TP-MTI values the decoder reads (messageType).
inline constexpr int32_t kDeliverType = 0;
inline constexpr int32_t kSubmitType = 1;
inline constexpr int32_t kStatusReportType = 2;
}  // namespace pdu

// Why the last Decode failed.
enum class DecodeFailure {
    kNone,
    kTooShort,                // fewer than 3 characters, or nothing after the SMSC field
    kServiceCentreBeyondEnd,  // the SMSC length runs past the end of the PDU
    // TP-MTI 11, the reserved type. (10 is an SMS-COMMAND only on its way to the service
    // centre; listed or pushed, it is an SMS-STATUS-REPORT.)
    kUnsupportedType,
    kReservedValidityFormat,  // SMS-SUBMIT with TP-VPF 01
    kAddressBeyondEnd,        // the address length runs past the end of the PDU
    kFieldMissing,            // the PDU ends inside TP-MR, TP-PID, TP-DCS, TP-VP or TP-ST
    kBadTimeStamp,            // TP-SCTS or TP-DT not 14 characters or not a valid time
    kUserDataMissing,         // nothing where TP-UDL should be
    kBadUserDataHeader,       // TP-UDHI set but the header does not fit the user data
};

// One line of English for a person reading a PDU.
const char* DescribeDecodeFailure(DecodeFailure failure);

// How TP-DCS and TP-UDHI say the user data is to be read.
struct UserDataForm {
    bool eightBit = false;  // TP-DCS bit 2: the text is the user data's hexadecimal text
    bool ucs2 = false;      // 16-bit characters (ignored for eight-bit data)
    bool header = false;    // TP-UDHI: a user data header leads the user data
};

// TP-DCS values to which GSM 03.38 gives the UCS2 alphabet: alphabet bits 10 in the general
// data coding groups 00xx and 01xx, and the message waiting group 1110.
constexpr bool IsUcs2Coding(uint8_t dcs) {
    return ((dcs & 0x80) == 0 && (dcs & 0x0C) == 0x08) || (dcs & 0xF0) == 0xE0;
}

class CPduCodec {
  public:
    // Encoder input: the body is 8-bit data written as hexadecimal digits. Decoder output:
    // TP-DCS bit 2 was set, so the text is the user data in hexadecimal.
    int32_t eightBit = 0;
    // Encoder input: send the text as a class 0 (flash) message.
    int32_t flash = 0;
    // Encoder input: how the text goes out (ignored for eight-bit data).
    pdu::TextCoding coding = pdu::TextCoding::kDefault7Bit;
    // Encoder input: ask the service centre for a status report (TP-SRR, bit 5 of the first
    // octet).
    int32_t statusReportRequest = 0;
    // Encoder input and decoder result: the element octets of the user data header as bytes,
    // without its length octet (WriteHeaderElements gives them); empty for none. Given to the
    // encoder, it sets TP-UDHI and leads the user data, TP-UDL counts it with the text, 7-bit
    // text starts at the septet after its fill bits, and the text's room shrinks (TextRoom);
    // eight-bit data then follows the header, else it carries its own. The encoder codes text
    // by the default tables whatever language shift the header names. From the decoder: the
    // header of an SMS-DELIVER, SMS-SUBMIT or SMS-STATUS-REPORT with TP-UDHI set, when it fits
    // the user data.
    std::string userDataHeader;

    // Decoder results. The eight-bit flag and the service-centre address keep their values
    // until a decode sets them again; everything else is cleared by Reset.
    int32_t valid = 0;
    OleDate timeStamp;     // TP-SCTS of an SMS-DELIVER or SMS-STATUS-REPORT, local to its sender
    int32_t timeZone = 0;  // quarters of an hour east of Greenwich
    // Originator (DELIVER), destination (SUBMIT) or recipient (STATUS-REPORT): digits, '+' in
    // front if international, or the sender's name for an alphanumeric address.
    std::string address;
    std::string text;  // UTF-8 text, or hexadecimal user data when eight-bit
    std::string serviceCentre;
    std::string rawTpdu;  // the TPDU as received, without the SMSC field
    // pdu::kDeliverType, kSubmitType or kStatusReportType; -1 when no type was read.
    int32_t messageType = -1;
    // The elements of userDataHeader (empty ones without a header).
    pdu::HeaderElements header;
    // An SMS-STATUS-REPORT sets these, the recipient in address and TP-SCTS (when the service
    // centre took the message) in timeStamp and timeZone; an SMS-SUBMIT sets messageReference.
    int32_t messageReference = -1;  // TP-MR of the message the report is about
    OleDate dischargeTime;          // TP-DT: when the message was delivered or given up on
    int32_t dischargeZone = 0;      // its time zone, quarters of an hour east of Greenwich
    int32_t reportStatus = -1;      // TP-ST, 0-255; pdu::ReportStatusText describes it
    // What a person debugging a PDU wants to see besides the above; -1 and empty when not read.
    int32_t firstOctet = -1;
    int32_t dataCoding = -1;
    std::string validityPeriod;  // TP-VP of an SMS-SUBMIT as hexadecimal text
    // The identifier of a national language table (GSM 03.38 annex A) that the user data header
    // of a 7-bit message names but that is not known here, so the text was read through the
    // default table in its place; 0 when every table it names was known (or it names none).
    int32_t unknownLanguage = 0;
    DecodeFailure failure = DecodeFailure::kNone;

    // Character conversion by the fixed default-alphabet table: UTF-8 text to GSM codes (one a
    // byte, one a character) when toGsm; else GSM codes to UTF-8 text, an escape reading the next
    // code through the extension table.
    static std::string ConvertAlphabet(std::string_view text, bool toGsm);
    // Two upper-case digits per byte, no separators.
    static std::string BytesToHex(std::string_view bytes);
    // Two characters per byte from the start; a final single character is ignored and a pair
    // that is not hexadecimal gives 0.
    static std::string HexToBytes(std::string_view hex);

    // The SMS-SUBMIT TPDU for one message part, by the eight-bit, flash and coding; empty when the
    // number or the body is refused. AT+CMGS takes its length / 2.
    std::string EncodeSubmit(std::string_view number, std::string_view body) const;
    // TP-DA: length, type of address, semi-octets. Empty for an empty number, a bare '+', more
    // than 20 digits or a character a semi-octet cannot carry (only 0-9 * # a b c may follow an
    // optional leading '+').
    static std::string EncodeAddress(std::string_view number);
    // The GSM 04.11 SMSC field to put in front of the TPDU; as EncodeAddress, up to 40 digits.
    static std::string EncodeServiceCentre(std::string_view number);
    // TP-UDL and TP-UD. 7-bit: UTF-8 text of 1 to 160 septets; UCS2: of 1 to 70 16-bit units.
    // Eight-bit: hexadecimal digits for 1 to 140 octets, copied unchanged. With a header (its
    // element octets, as userDataHeader) in front, the room is TextRoom's. Empty when refused.
    static std::string EncodeUserData(std::string_view body, bool eightBit,
                                      pdu::TextCoding coding = pdu::TextCoding::kDefault7Bit,
                                      std::string_view header = {});
    static std::string Pack7Bit(std::string_view text);

    // Decodes one PDU as a device lists it, with or without an SMSC field in front. Returns 1 and
    // sets valid when it was understood; 0 otherwise, with the reason in failure.
    int Decode(std::string_view pdu, bool hasSmsc);
    int DecodeDeliver(std::string_view tpdu);
    int DecodeSubmit(std::string_view tpdu);
    // TP-MR, TP-RA, TP-SCTS, TP-DT and TP-ST, then what TP-PI announces (TP-PID, TP-DCS and
    // TP-UDL with the text), if the PDU holds it: a report is read whole without them.
    int DecodeStatusReport(std::string_view tpdu);
    // The number of an address field (length, type of address, digits), or the name an
    // alphanumeric one spells. For the SMSC field the length counts octets including the type
    // of address.
    static std::string DecodeAddress(std::string_view field, bool serviceCentre);
    // Sets the time stamp and time zone from the 14 characters of a TP-SCTS.
    int DecodeTimeStamp(std::string_view scts);
    // Sets the text from TP-UDL and TP-UD; the form says how to read them.
    int DecodeUserData(std::string_view userData, bool eightBit);
    int DecodeUserData(std::string_view userData, const UserDataForm& form);
    void Reset();

    // A TP-SCTS or absolute TP-VP (GSM 03.40 9.2.3.11): "99" is 1999, any other year pair
    // 2000 and on. False when not 14 characters or not a valid date and time.
    static bool ParseTimeStamp(std::string_view scts, OleDate& date, int32_t& zoneQuarters);

  private:
    int Fail(DecodeFailure why);
    bool ReadFirstOctet(std::string_view tpdu, int32_t type, pdu::HexReader& reader);
    bool ReadAddress(pdu::HexReader& reader);
    bool ReadProtocolAndCoding(pdu::HexReader& reader);
    UserDataForm FormOfUserData() const;
    void ReadReportParameters(pdu::HexReader& reader);
};

}  // namespace revovu
