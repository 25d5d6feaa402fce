// The text codings on any bytes. Read as GSM codes through any pair of language tables, or as
// UTF-16 octets, they always give valid UTF-8. Read as UTF-8 text, what each coding writes
// takes exactly the units MeasureText counts (the splitter relies on it), and UCS2 gives valid
// text back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdu/gsm_text.h"
#include "pdu/user_data_header.h"
#include "platform/utf8.h"

namespace {

using namespace revovu;

void Require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

void CheckReading(std::string_view bytes, pdu::LanguageShift shift) {
    std::string text;
    pdu::AppendTextOfGsmCodes(text, bytes, shift);
    Require(IsValidUtf8(text));
    text.clear();
    pdu::AppendTextOfUcs2(text, bytes);
    Require(IsValidUtf8(text));
    pdu::LanguageShiftOf(bytes);
}

void CheckWriting(std::string_view utf8) {
    for (const pdu::TextCoding coding :
         {pdu::TextCoding::kDefault7Bit, pdu::TextCoding::kExtended7Bit}) {
        std::string codes;
        pdu::AppendGsmCodes(codes, utf8, coding);
        Require(codes.size() == pdu::MeasureText(utf8, coding).units);
        for (char code : codes) {
            Require(static_cast<uint8_t>(code) < 0x80);
        }
    }
    std::string octets;
    pdu::AppendUcs2(octets, utf8);
    Require(octets.size() == 2 * pdu::MeasureText(utf8, pdu::TextCoding::kUcs2).units);
    if (IsValidUtf8(utf8)) {
        std::string back;
        pdu::AppendTextOfUcs2(back, octets);
        Require(back == utf8);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const pdu::LanguageShift shift{data[0], data[1]};
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    CheckReading(bytes, shift);
    CheckWriting(bytes);
    return 0;
}
