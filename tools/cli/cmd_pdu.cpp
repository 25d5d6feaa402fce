// revovu pdu: decode and encode SMS PDUs by hand, for people who debug what a modem says.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "command.h"
#include "json_style.h"
#include "pdu/hex_text.h"
#include "pdu/pdu_codec.h"
#include "pdu/report_status.h"
#include "platform/host_text.h"
#include "services/service_alphabet.h"
#include "text_travel.h"

namespace revovu::cli {
namespace {

using json_style::json;
using json_style::PrintJson;

constexpr const char* kNumberCharacters = "0-9 * # a b c after an optional +";

// Drops blanks, tabs and line ends anywhere in the text, not only at its ends, so a PDU wrapped
// over several log lines can be pasted: "07 91" and "44" on the next line become "079144". Any
// other character stays and reaches the decoder.
std::string WithoutWhiteSpace(const std::string& text) {
    std::string kept;
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            kept.push_back(c);
        }
    }
    return kept;
}

// Only the low eight bits are shown, so 300 (12C) gives "2C" and -1 gives "FF". The buffer holds
// two digits and the closing null.
std::string Hex2(int value) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", value & 0xFF);
    return digits;
}

// "+02:00" for 8 quarters east, "-06:00" for 24 west.
std::string ZoneText(int quarters) {
    // The sign is taken off before the division and written once by %c; otherwise both fields
    // would carry it. -6 quarters are 90 minutes and give "-01:30".
    const int minutes = (quarters < 0 ? -quarters : quarters) * 15;
    char text[16];
    std::snprintf(text, sizeof text, "%c%02d:%02d", quarters < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return text;
}

// Gives the zone twice, as an offset and as the quarter hours the PDU counts in: a stamp with 8
// quarters ends in "+02:00 (8 quarters)".
std::string DateWithZone(const OleDate& date, int quarters) {
    return date.Format("%Y-%m-%d %H:%M:%S ") + ZoneText(quarters) + " (" +
           std::to_string(quarters) + " quarters)";
}

// TP-MTI 00, 01 and 10 are the types the codec reads (as a device lists them).
const char* TypeName(int firstOctet, bool forJson) {
    // A negative value is no octet, yet its low bits could still pick a type: -4 would pass for a
    // deliver.
    if (firstOctet < 0) {
        return nullptr;
    }
    // Only the two lowest bits count, so 44 is a deliver and 11 a submit. The fourth value, 11 in
    // binary, has no name here; AsJson turns the null into a JSON null, while PrintReadable
    // streams the name unchecked and is called only for PDUs that decoded.
    switch (firstOctet & 0x03) {
        case 0:
            return forJson ? "deliver" : "SMS-DELIVER";
        case 1:
            return forJson ? "submit" : "SMS-SUBMIT";
        case 2:
            return forJson ? "status_report" : "SMS-STATUS-REPORT";
        default:
            return nullptr;
    }
}

// GSM 03.38 clause 4 in a few words.
std::string DescribeDataCoding(int dcs) {
    const std::string value = Hex2(dcs) + ": ";
    // The high four bits choose the coding group, and the group decides what the low four mean.
    const int group = dcs >> 4;
    // The class sits in the two lowest bits, but they count only where the group says so: bit 4 in
    // the general groups, and without condition in group F.
    const auto withClass = [&](std::string text, bool hasClass) {
        return hasClass ? text + ", class " + std::to_string(dcs & 0x03) : text;
    };
    if (group <= 0x07) {  // general data coding, 01xx marked for automatic deletion
        static const char* const kAlphabets[] = {"7-bit default alphabet", "8-bit data", "UCS2",
                                                 "reserved alphabet"};
        // 18 is group 1: bits 3 and 2 are 10, which picks UCS2, and bit 4 is set, so the result is
        // "18: UCS2, class 0".
        std::string text = value + kAlphabets[(dcs >> 2) & 0x03];
        if (dcs & 0x20) {
            text += ", compressed";
        }
        // Groups 4 to 7 keep the bit layout of 0 to 3 and only add this mark: 48 gives "48: UCS2,
        // automatic deletion".
        if (group >= 0x04) {
            text += ", automatic deletion";
        }
        return withClass(text, (dcs & 0x10) != 0);
    }
    // Groups 8 to B have no case of their own and end in the default as reserved.
    switch (group) {
        case 0x0C:
            return value + "7-bit default alphabet, message waiting (discard)";
        case 0x0D:
            return value + "7-bit default alphabet, message waiting (store)";
        case 0x0E:
            return value + "UCS2, message waiting (store)";
        case 0x0F:
            // Here bit 2 alone chooses the alphabet and the class is present without a flag: F5
            // gives "F5: 8-bit data, class 1".
            return withClass(value + ((dcs & 0x04) ? "8-bit data" : "7-bit default alphabet"),
                             true);
        default:
            return value + "reserved coding group";
    }
}

// Appends an s for every count but 1, so units are passed in the singular.
std::string Count(int count, const char* unit) {
    return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
}

// 23.040 9.2.3.12.1: five-minute steps up to 12 hours, half hours up to 24, then days, weeks.
std::string RelativeValidity(int v) {
    if (v <= 167) {
        // The two formulas meet at 12 hours: 143 gives 144 * 5 = 720 minutes, 144 gives 720 + 30 =
        // 750, shown as "12 hours 30 minutes", and 167 gives 1440, shown as "24 hours".
        const int minutes = v <= 143 ? (v + 1) * 5 : 12 * 60 + (v - 143) * 30;
        if (minutes < 60) {
            return Count(minutes, "minute");
        }
        return minutes % 60 == 0
                   ? Count(minutes / 60, "hour")
                   : Count(minutes / 60, "hour") + " " + Count(minutes % 60, "minute");
    }
    // The offsets continue the scale: 168 is 2 days, 196 is 30 days, 197 is 5 weeks and 255 is 63
    // weeks.
    return v <= 196 ? Count(v - 166, "day") : Count(v - 192, "week");
}

// 23.040 9.2.3.12: relative in one octet, absolute as a time stamp.
std::string DescribeValidity(const std::string& vp) {
    if (vp.empty()) {
        return "none";
    }
    // The field is hexadecimal text, so its length tells the format: two digits are one relative
    // octet ("A7" is 167, thus 24 hours), and anything longer is tried as a time stamp.
    if (vp.size() == 2) {
        return "relative " + vp + " (" + RelativeValidity(pdu::HexPairValue(vp[0], vp[1])) + ")";
    }
    OleDate until;
    int32_t quarters = 0;
    // When the stamp does not parse, the digits themselves are shown below, so the reader still
    // sees what the PDU carried.
    if (CPduCodec::ParseTimeStamp(vp, until, quarters)) {
        return "absolute " + DateWithZone(until, quarters);
    }
    return "absolute " + vp + " (not a valid date)";
}

// What a delivery report says, after the type and the service centre.
void PrintReport(const CPduCodec& codec) {
    std::cout << "recipient:      " << InternalToHost(codec.address) << "\n";
    std::cout << "reference:      " << codec.messageReference << "\n";
    std::cout << "time stamp:     " << DateWithZone(codec.timeStamp, codec.timeZone) << "\n";
    // The two stamps of a report each have their own zone, so the discharge time must not be shown
    // with timeZone.
    std::cout << "discharge time: " << DateWithZone(codec.dischargeTime, codec.dischargeZone)
              << "\n";
    std::cout << "status:         " << Hex2(codec.reportStatus) << " ("
              << pdu::ReportStatusText(codec.reportStatus) << ")\n";
}

// Prints the lines common to all types first, then branches: a report goes to PrintReport and ends
// there, while submit and deliver share the rest apart from the stamp and the validity. Call it
// only after a successful Decode, since it prints the fields without checking that they were read.
void PrintReadable(const CPduCodec& codec, bool hasSmsc) {
    const bool submit = (codec.firstOctet & 0x03) == 1;
    // Bit 6 of the first octet announces a user data header: 51 is shown as a submit with one, 11
    // as a submit without.
    std::cout << "type:           " << TypeName(codec.firstOctet, false) << " (first octet "
              << Hex2(codec.firstOctet) << ((codec.firstOctet & 0x40) ? ", user data header" : "")
              << ")\n";
    std::cout << "service centre: "
              << (hasSmsc ? InternalToHost(codec.serviceCentre) : std::string("(no SMSC field)"))
              << "\n";
    if (codec.messageType == pdu::kStatusReportType) {
        PrintReport(codec);
        return;
    }
    std::cout << (submit ? "destination:    " : "originator:     ") << InternalToHost(codec.address)
              << "\n";
    // A deliver carries the service centre's time stamp and a submit a validity period, so each
    // type prints only its own of the two.
    if (!submit) {
        std::cout << "time stamp:     " << DateWithZone(codec.timeStamp, codec.timeZone) << "\n";
    }
    std::cout << "data coding:    " << DescribeDataCoding(codec.dataCoding) << "\n";
    std::cout << (codec.eightBit ? "data (hex):     " : "text:           ")
              << InternalToHost(codec.text) << "\n";
    if (submit) {
        std::cout << "validity:       " << DescribeValidity(codec.validityPeriod) << "\n";
    }
}

// How the user data was read; null before the data coding was.
json AlphabetOfDecoded(const CPduCodec& codec) {
    if (codec.dataCoding < 0) {
        return nullptr;
    }
    // The 8-bit case is settled first; whatever is neither that nor UCS2 is reported as 7bit.
    if (codec.eightBit) {
        return "8bit";
    }
    return IsUcs2Coding(static_cast<uint8_t>(codec.dataCoding)) ? "ucs2" : "7bit";
}

// Also called for a PDU that failed to decode, so every object has the same keys, and fields such
// as reference and status become null when they were not read. A failure is told by valid and
// error.
json AsJson(const CPduCodec& codec, bool hasSmsc) {
    const char* type = TypeName(codec.firstOctet, true);
    // 0 quarters is a real zone, so the number alone cannot say that none was read; the validity
    // of the stamp decides.
    const bool stamped = codec.timeStamp.valid();
    // A report may fail before its status was read, so the type alone is not enough to show one.
    const bool report = codec.messageType == pdu::kStatusReportType && codec.reportStatus >= 0;
    return {
        {"valid", codec.valid != 0},
        {"type", type ? json(type) : json(nullptr)},
        {"address", json_style::TextOrNull(InternalToHost(codec.address))},
        {"smsc",
         hasSmsc ? json_style::TextOrNull(InternalToHost(codec.serviceCentre)) : json(nullptr)},
        {"timestamp", json_style::TimeWithZone(codec.timeStamp, codec.timeZone)},
        {"timezone_quarters", stamped ? json(codec.timeZone) : json(nullptr)},
        {"eight_bit", codec.eightBit != 0},
        {"alphabet", AlphabetOfDecoded(codec)},
        {"text", InternalToHost(codec.text)},
        {"reference", codec.messageReference >= 0 ? json(codec.messageReference) : json(nullptr)},
        {"discharge_time", json_style::TimeWithZone(codec.dischargeTime, codec.dischargeZone)},
        {"status", report ? json(codec.reportStatus) : json(nullptr)},
        {"status_text", report ? json(pdu::ReportStatusText(codec.reportStatus)) : json(nullptr)},
        {"error", codec.valid ? json(nullptr) : json(DescribeDecodeFailure(codec.failure))},
    };
}

struct DecodeOptions {
    std::vector<std::string> pdus;
    bool hasSmsc = true;
    bool json = false;
};

// Treats the PDUs independently: one that fails is reported on stderr by its place, counted from
// 1, and the loop goes on. The exit status is 1 if at least one failed.
void RunDecode(const DecodeOptions& options) {
    int failures = 0;
    for (size_t i = 0; i < options.pdus.size(); ++i) {
        // A new codec for each PDU, so no field of the one before can show up in the next.
        CPduCodec codec;
        const bool decoded = codec.Decode(WithoutWhiteSpace(options.pdus[i]), options.hasSmsc);
        if (!decoded) {
            ++failures;
            std::cerr << "revovu: PDU " << i + 1
                      << " does not decode: " << DescribeDecodeFailure(codec.failure) << "\n";
        }
        // JSON is printed for failures too, which keeps the nth object matched to the nth
        // argument. The readable form leaves them out, as stderr already named them.
        if (options.json) {
            PrintJson(AsJson(codec, options.hasSmsc));
        } else if (decoded) {
            if (i > 0) {
                std::cout << "\n";
            }
            PrintReadable(codec, options.hasSmsc);
        }
    }
    ExitWith(failures > 0 ? 1 : 0);
}

// Exactly one of text and hex is given; eightBit tells which, and the callback in Setup sets it
// before RunEncode reads it.
struct EncodeOptions {
    std::string to;
    std::string text;
    std::string alphabet = "default";
    std::string hex;
    std::string smsc;
    bool eightBit = false;  // --hex was given
    bool flash = false;
    bool json = false;
};

// Why the encoder refused, in the terms of its rules; empty when it did not.
std::string RefusalReason(const EncodeOptions& options, const std::string& body,
                          const TextTravel& travel) {
    const bool eightBit = options.eightBit;
    // The encoder only answers with an empty string, so its steps are repeated here one at a time,
    // and the first that comes back empty names the reason. A new rule in the encoder needs its
    // own check here, or the message is left without a reason.
    if (CPduCodec::EncodeAddress(options.to).empty()) {
        return "the destination must be 1 to 20 of " + std::string(kNumberCharacters);
    }
    // An empty option means that no SMSC field was asked for, which is no refusal.
    if (!options.smsc.empty() && CPduCodec::EncodeServiceCentre(options.smsc).empty()) {
        return "the service centre must be 1 to 40 of " + std::string(kNumberCharacters);
    }
    if (CPduCodec::EncodeUserData(body, eightBit, travel.coding).empty()) {
        if (eightBit) {
            return "the data must be 1 to 140 octets of hexadecimal digits";
        }
        const bool ucs2 = travel.coding == pdu::TextCoding::kUcs2;
        // Limit and length are both in the units of the chosen coding, so the two numbers can be
        // compared directly.
        return "the text must be 1 to " + std::to_string(pdu::UnitsPerMessage(travel.coding)) +
               (ucs2 ? " UCS2 units" : " septets") + " (it has " +
               std::to_string(travel.size.units) + ")";
    }
    return {};
}

void RunEncode(const EncodeOptions& options) {
    // Hexadecimal digits go on as typed; only real text is converted to the internal form.
    const std::string body = options.eightBit ? options.hex : InternalText(options.text);
    // Worked out once and then used for the codec, the refusal, the warning and the output, so
    // that all four speak of the same coding. The parser has already checked the alphabet's name.
    const TextTravel travel = TravelOfText(
        body, AlphabetOfName(options.alphabet).value_or(pdu::Alphabet::kDefault), options.eightBit);
    CPduCodec codec;
    // EncodeSubmit gets only the number and the body as arguments, so these three settings have to
    // be in place before the call.
    codec.eightBit = options.eightBit;
    codec.flash = options.flash;
    codec.coding = travel.coding;
    const std::string tpdu = codec.EncodeSubmit(options.to, body);
    const std::string smscField =
        options.smsc.empty() ? std::string() : CPduCodec::EncodeServiceCentre(options.smsc);
    // An empty result is the sign of a refusal, but for the SMSC field only when one was asked
    // for.
    if (tpdu.empty() || (!options.smsc.empty() && smscField.empty())) {
        std::cerr << "revovu: cannot encode: " << RefusalReason(options, body, travel) << "\n";
        ExitWith(1);
        return;
    }
    // Two hexadecimal digits make one octet: 28 digits give a length of 14.
    const size_t length = tpdu.size() / 2;  // AT+CMGS counts the TPDU without the SMSC field
    // Only a warning: the PDU is printed all the same, and stdout stays free of the remark for
    // whoever pipes it.
    if (const auto warning = BlankWarning(travel, "--alphabet auto sends them")) {
        std::cerr << "revovu: warning: " << *warning << "\n";
    }
    if (options.json) {
        PrintJson({{"pdu", smscField + tpdu},
                   {"length", length},
                   {"coding", CodingName(travel)},
                   {"units", travel.size.units}});
        return;
    }
    std::cout << "pdu:    " << smscField << tpdu << "\n"
              << "length: " << length << " (AT+CMGS=" << length << ")\n"
              << "travel: " << DescribeTravel(travel) << "\n";
}

void Setup(CLI::App& app) {
    auto* pdu = app.add_subcommand("pdu", "Decode and encode SMS PDUs");
    pdu->require_subcommand(1);

    // Static because the parser writes into it and the callback reads it after Setup has returned;
    // a local would be gone by then.
    static DecodeOptions decode;
    auto* decodeCommand = pdu->add_subcommand(
        "decode",
        "Decode SMS-DELIVER, SMS-SUBMIT and SMS-STATUS-REPORT PDUs given as hexadecimal text");
    decodeCommand->add_option("HEX", decode.pdus, "One PDU per argument")->required();
    // Both spellings write the same variable; the exclamation mark makes --no-smsc store false.
    decodeCommand->add_flag("--smsc,!--no-smsc", decode.hasSmsc,
                            "The PDUs begin with an SMSC field (the default), or do not");
    decodeCommand->add_flag("--json", decode.json, "One JSON object per PDU, one per line");
    decodeCommand->callback([] { RunDecode(decode); });

    static EncodeOptions encode;
    auto* encodeCommand = pdu->add_subcommand("encode", "Encode an SMS-SUBMIT PDU");
    encodeCommand->add_option("--to", encode.to, "Destination number")->required();
    auto* body = encodeCommand->add_option_group("body", "What the message carries");
    body->add_option("--text", encode.text, "Message text (UTF-8)");
    auto* hex =
        body->add_option("--hex", encode.hex,
                         "8-bit data as hexadecimal digits, beginning with its user data header");
    // Exactly one option of the group must be given, so --text and --hex together are a usage
    // error, and so is neither.
    body->require_option(1);
    encodeCommand->add_flag("--flash", encode.flash, "Send the text as a class 0 message");
    encodeCommand
        ->add_option("--alphabet", encode.alphabet,
                     "default (the fixed table), extended (with the extension table) or auto "
                     "(UCS2 where needed)")
        ->check(CLI::IsMember(AlphabetNames()))
        ->capture_default_str();
    encodeCommand->add_option("--smsc", encode.smsc, "Put this SMSC field in front");
    encodeCommand->add_flag("--json", encode.json, "Print one JSON object");
    encodeCommand->callback([hex] {
        // The count tells whether --hex was given at all, so the choice does not hang on what its
        // string holds.
        encode.eightBit = hex->count() > 0;
        RunEncode(encode);
    });
}

// Constructing this object at start-up makes the command known, so no central list has to name
// Setup.
CommandRegistration registration("pdu", Setup);

}  // namespace
}  // namespace revovu::cli
