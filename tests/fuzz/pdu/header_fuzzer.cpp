// The user data header on any bytes. Read as element octets, what the reader finds is what the
// writer writes and the reader finds again. Taken as elements to write, every valid one comes
// back as it was given (widened where a value needs 16 bits) and an invalid concatenation does
// not. And any header the writer makes goes through an SMS-SUBMIT and its decoding unchanged,
// with the text after it, in every coding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdu/pdu_codec.h"
#include "pdu/user_data_header.h"

namespace {

using namespace revovu;

void Require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

void CheckReadWriteRead(std::string_view octets) {
    const pdu::HeaderElements read = pdu::ReadHeaderElements(octets);
    const std::string written = pdu::WriteHeaderElements(read);
    Require(pdu::ReadHeaderElements(written) == read);
    Require(pdu::WriteHeaderElements(pdu::ReadHeaderElements(written)) == written);
}

uint16_t WordAt(std::string_view bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) << 8 |
                                 static_cast<uint8_t>(bytes[at + 1]));
}

constexpr size_t kElementBytes = 11;

// Elements from the first bytes: what to include, then the values.
pdu::HeaderElements ElementsOf(std::string_view b) {
    const auto flags = static_cast<uint8_t>(b[0]);
    pdu::HeaderElements elements;
    if (flags & 0x01) {
        elements.concatenation =
            pdu::Concatenation{WordAt(b, 1), static_cast<uint8_t>(b[3]), static_cast<uint8_t>(b[4]),
                               (flags & 0x02) != 0};
    }
    if (flags & 0x04) {
        elements.ports = pdu::ApplicationPorts{WordAt(b, 5), WordAt(b, 7), (flags & 0x08) != 0};
    }
    elements.shift = {static_cast<uint8_t>(b[9]), static_cast<uint8_t>(b[10])};
    return elements;
}

void CheckWriteRead(const pdu::HeaderElements& given) {
    const pdu::HeaderElements read = pdu::ReadHeaderElements(pdu::WriteHeaderElements(given));
    const auto& c = given.concatenation;
    if (c && c->total != 0 && c->sequence != 0 && c->sequence <= c->total) {
        Require(read.concatenation.has_value());
        Require(read.concatenation->reference == c->reference &&
                read.concatenation->total == c->total &&
                read.concatenation->sequence == c->sequence &&
                read.concatenation->sixteenBit == (c->sixteenBit || c->reference > 0xFF));
    } else {
        Require(!read.concatenation.has_value());
    }
    const auto& p = given.ports;
    Require(read.ports.has_value() == p.has_value());
    if (p) {
        Require(read.ports->destination == p->destination && read.ports->origin == p->origin &&
                read.ports->sixteenBit ==
                    (p->sixteenBit || p->destination > 0xFF || p->origin > 0xFF));
    }
    Require(read.shift == given.shift);
}

// The text fills the room after the header from the rest of the input. Eight-bit data without a
// header carries its own, so it is not tried.
void CheckThroughSubmit(const std::string& header, uint8_t choice, std::string_view rest) {
    const bool eightBit = choice % 3 == 2;
    if (eightBit && header.empty()) {
        return;
    }
    const pdu::TextCoding coding =
        choice % 3 == 1 ? pdu::TextCoding::kUcs2 : pdu::TextCoding::kDefault7Bit;
    const size_t room = pdu::TextRoom(coding, eightBit, header.size());
    std::string body;
    for (size_t i = 0; i < rest.size() && body.size() < room; ++i) {
        body.push_back(static_cast<char>('a' + static_cast<uint8_t>(rest[i]) % 26));
    }
    if (eightBit) {
        body = CPduCodec::BytesToHex(body);
    }
    CPduCodec encoder;
    encoder.userDataHeader = header;
    encoder.eightBit = eightBit;
    encoder.coding = coding;
    const std::string pdu = encoder.EncodeSubmit("+4917", body);
    Require(pdu.empty() == body.empty());
    if (pdu.empty()) {
        return;
    }
    CPduCodec decoder;
    Require(decoder.Decode(pdu, false) == 1);
    Require(decoder.userDataHeader == header);
    const std::string withLength = std::string(1, static_cast<char>(header.size())) + header;
    const std::string expected = eightBit ? CPduCodec::BytesToHex(withLength) + body : body;
    Require(decoder.text == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckReadWriteRead(bytes);
    if (size < kElementBytes + 1) {
        return 0;
    }
    pdu::HeaderElements elements = ElementsOf(bytes);
    CheckWriteRead(elements);
    // Without shifts, so the 7-bit text reads back through the table it was written with.
    elements.shift = {};
    CheckThroughSubmit(pdu::WriteHeaderElements(elements), data[kElementBytes],
                       bytes.substr(kElementBytes + 1));
    return 0;
}
