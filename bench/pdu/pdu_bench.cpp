// One SMS at full length through the codec: a 160-character 7-bit text and 140 octets of 8-bit
// data, encoded as SMS-SUBMIT and decoded as SMS-DELIVER.
#include <benchmark/benchmark.h>

#include <string>

#include "pdu/nbs_header.h"
#include "pdu/pdu_codec.h"

namespace revovu {
namespace {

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

// An SMS-DELIVER as a device lists it: SMSC field, originator, time stamp, user data.
std::string DeliverPdu(const std::string& dcs, const std::string& userData) {
    return "07919471060040F0"
           "040C91947101234567"
           "00" +
           dcs + "12600321436580" + userData;
}

void EncodeSubmit(benchmark::State& state, bool eightBit, const std::string& body) {
    CPduCodec codec;
    codec.eightBit = eightBit;
    for (auto _ : state) {
        benchmark::DoNotOptimize(codec.EncodeSubmit("+491701234567", body));
    }
}
BENCHMARK_CAPTURE(EncodeSubmit, SevenBit160, false, kText160);
BENCHMARK_CAPTURE(EncodeSubmit, EightBit140, true, kData140);

void DecodeDeliver(benchmark::State& state, const std::string& pdu, const std::string& text) {
    CPduCodec codec;
    for (auto _ : state) {
        benchmark::DoNotOptimize(codec.Decode(pdu, true));
    }
    if (codec.text != text) {
        state.SkipWithError("the message did not decode");
    }
}
BENCHMARK_CAPTURE(DecodeDeliver, SevenBit160,
                  DeliverPdu("00", "A0" + CPduCodec::Pack7Bit(kText160)), kText160);
BENCHMARK_CAPTURE(DecodeDeliver, EightBit140, DeliverPdu("F5", "8C" + kData140), kData140);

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
