// Any bytes as the TPDU of an SMS-STATUS-REPORT (its TP-MTI forced to 10): the decoder answers
// consistently, and a report it accepts has every field in its range, both time stamps valid
// and text that is valid UTF-8 unless it is eight-bit data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdu/pdu_codec.h"
#include "pdu/report_status.h"
#include "platform/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    std::string tpdu(reinterpret_cast<const char*>(data), size);
    tpdu[0] = static_cast<char>((data[0] & 0xFC) | 0x02);
    const std::string hex = revovu::CPduCodec::BytesToHex(tpdu);
    revovu::CPduCodec codec;
    const int result = codec.Decode(hex, false);
    bool sound = result == codec.valid &&
                 (result == 1) == (codec.failure == revovu::DecodeFailure::kNone) &&
                 (codec.rawTpdu.empty() || codec.rawTpdu == hex);
    if (result == 1) {
        const char* status = revovu::pdu::ReportStatusText(codec.reportStatus);
        sound = sound && codec.messageType == revovu::pdu::kStatusReportType &&
                codec.messageReference >= 0 && codec.messageReference <= 0xFF &&
                codec.reportStatus >= 0 && codec.reportStatus <= 0xFF && codec.timeStamp.valid() &&
                codec.dischargeTime.valid() && status != nullptr && *status != '\0' &&
                (codec.eightBit != 0 || revovu::IsValidUtf8(codec.text)) &&
                revovu::IsValidUtf8(codec.address);
    }
    if (!sound) {
        __builtin_trap();
    }
    return 0;
}
