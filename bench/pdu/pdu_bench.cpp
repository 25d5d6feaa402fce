// One SMS at full length through the codec, encoded as SMS-SUBMIT and decoded as SMS-DELIVER:
// a 160-character 7-bit text by the fixed table, 160 septets of the whole alphabet with
// extension characters, 70 UTF-16 units of UCS2 (Cyrillic and CJK, or emoji as surrogate
// pairs), and 140 octets of 8-bit data; a full part of a concatenated message with its header
// (153 septets or 67 UCS2 units) both ways, and a status report decoded.
#include <benchmark/benchmark.h>

#include <string>

#include "pdu/gsm_text.h"
#include "pdu/nbs_header.h"
#include "pdu/pdu_codec.h"
#include "pdu/user_data_header.h"

namespace revovu {
namespace {

using pdu::TextCoding;

const std::string kText160 =
    "Meeting moved to 14:30 in room B, bring the printed budget, the signed forms and your "
    "laptop; call me at +49 170 1234567 if you are late. Thanks, see you soon!!";
const std::string kData140 = [] {
    std::string hex = "050003CC0201";
    while (hex.size() < 280) {
        hex += "A5";
    }
    return hex;
}();

std::string Repeated(const std::string& piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}
// Twelve times "Grüße €[x]" and "okay": 124 characters in 160 septets, 72 of them for 36
// extension characters.
const std::string kExtended160 = Repeated("Gr\u00FC\u00DFe \u20AC[x]", 12) + "okay";
const std::string kUcs2Bmp70 = Repeated("\u041F\u0440\u0438\u0432\u0435\u0442 \u4E16\u754C ", 7);
const std::string kUcs2Emoji70 = Repeated("\U0001F600", 35);

// An SMS-DELIVER as a device lists it: SMSC field, originator, time stamp, user data.
std::string DeliverPdu(const std::string& dcs, const std::string& userData,
                       const std::string& firstOctet = "04") {
    return "07919471060040F0" + firstOctet + "0C91947101234567" + "00" + dcs + "12600321436580" +
           userData;
}

void EncodeSubmit(benchmark::State& state, bool eightBit, TextCoding coding,
                  const std::string& body) {
    CPduCodec codec;
    codec.eightBit = eightBit;
    codec.coding = coding;
    const bool full =
        eightBit || pdu::MeasureText(body, coding).units == pdu::UnitsPerMessage(coding);
    if (!full || codec.EncodeSubmit("+491701234567", body).empty()) {
        state.SkipWithError("the message was refused");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(codec.EncodeSubmit("+491701234567", body));
    }
}
BENCHMARK_CAPTURE(EncodeSubmit, SevenBit160, false, TextCoding::kDefault7Bit, kText160);
BENCHMARK_CAPTURE(EncodeSubmit, Extended160Septets, false, TextCoding::kExtended7Bit, kExtended160);
BENCHMARK_CAPTURE(EncodeSubmit, Ucs2Bmp70, false, TextCoding::kUcs2, kUcs2Bmp70);
BENCHMARK_CAPTURE(EncodeSubmit, Ucs2Emoji70Units, false, TextCoding::kUcs2, kUcs2Emoji70);
BENCHMARK_CAPTURE(EncodeSubmit, EightBit140, true, TextCoding::kDefault7Bit, kData140);

const std::string kConcatenation = [] {
    pdu::HeaderElements elements;
    elements.concatenation = pdu::Concatenation{0x2A, 3, 2, false};
    return pdu::WriteHeaderElements(elements);
}();
const std::string kText153 = kText160.substr(0, 153);
const std::string kUcs2Bmp67 = kUcs2Bmp70.substr(0, kUcs2Bmp70.size() - 7);  // less "世界 "

void EncodeConcatenatedPart(benchmark::State& state, TextCoding coding, const std::string& body) {
    CPduCodec codec;
    codec.coding = coding;
    codec.userDataHeader = kConcatenation;
    const bool full = pdu::MeasureText(body, coding).units == pdu::TextRoom(coding, false, 5);
    if (!full || codec.EncodeSubmit("+491701234567", body).empty()) {
        state.SkipWithError("the part was refused");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(codec.EncodeSubmit("+491701234567", body));
    }
}
BENCHMARK_CAPTURE(EncodeConcatenatedPart, SevenBit153, TextCoding::kDefault7Bit, kText153);
BENCHMARK_CAPTURE(EncodeConcatenatedPart, Ucs2Bmp67, TextCoding::kUcs2, kUcs2Bmp67);

void DecodeDeliver(benchmark::State& state, const std::string& pdu, const std::string& text) {
    CPduCodec codec;
    for (auto _ : state) {
        benchmark::DoNotOptimize(codec.Decode(pdu, true));
    }
    if (codec.text != text) {
        state.SkipWithError("the message did not decode");
    }
}

// The user data of a text as our encoder writes it.
std::string UserData(TextCoding coding, const std::string& text) {
    return CPduCodec::EncodeUserData(text, false, coding);
}

BENCHMARK_CAPTURE(DecodeDeliver, SevenBit160,
                  DeliverPdu("00", "A0" + CPduCodec::Pack7Bit(kText160)), kText160);
BENCHMARK_CAPTURE(DecodeDeliver, Extended160Septets,
                  DeliverPdu("00", UserData(TextCoding::kExtended7Bit, kExtended160)),
                  kExtended160);
BENCHMARK_CAPTURE(DecodeDeliver, Ucs2Bmp70,
                  DeliverPdu("08", UserData(TextCoding::kUcs2, kUcs2Bmp70)), kUcs2Bmp70);
BENCHMARK_CAPTURE(DecodeDeliver, Ucs2Emoji70Units,
                  DeliverPdu("08", UserData(TextCoding::kUcs2, kUcs2Emoji70)), kUcs2Emoji70);
BENCHMARK_CAPTURE(DecodeDeliver, EightBit140, DeliverPdu("F5", "8C" + kData140), kData140);
BENCHMARK_CAPTURE(DecodeDeliver, ConcatenatedSevenBit153,
                  DeliverPdu("00",
                             CPduCodec::EncodeUserData(kText153, false, TextCoding::kDefault7Bit,
                                                       kConcatenation),
                             "44"),
                  kText153);

void DecodeStatusReport(benchmark::State& state) {
    const std::string pdu =
        "07919471060040F0"
        "0642"
        "0C91947101234567"
        "12600321436580"
        "12600321537580"
        "00";
    CPduCodec codec;
    for (auto _ : state) {
        benchmark::DoNotOptimize(codec.Decode(pdu, true));
    }
    if (codec.messageType != pdu::kStatusReportType || codec.reportStatus != 0) {
        state.SkipWithError("the report did not decode");
    }
}
BENCHMARK(DecodeStatusReport);

void SplitInto255Segments(benchmark::State& state) {
    const std::string text(255 * 138, 'x');
    CNbsHeader splitter;
    std::vector<std::string> list;
    for (auto _ : state) {
        benchmark::DoNotOptimize(splitter.Split(list, text));
    }
}
BENCHMARK(SplitInto255Segments);

}  // namespace
}  // namespace revovu

BENCHMARK_MAIN();
