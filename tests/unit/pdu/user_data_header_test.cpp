// The elements of a user data header: each kind written to its octets and read back, and the
// elements a reader must pass over.
#include <gtest/gtest.h>

#include <string>

#include "pdu/pdu_codec.h"
#include "pdu/user_data_header.h"

namespace revovu {
namespace {

using pdu::ApplicationPorts;
using pdu::Concatenation;
using pdu::HeaderElements;

// The digits must come without spaces; the test takes out those its table uses for grouping before
// it calls this.
std::string Octets(const std::string& hex) {
    return CPduCodec::HexToBytes(hex);
}

// The other elements keep their defaults, so comparing with the result also shows that the reader
// set nothing else.
HeaderElements WithConcatenation(Concatenation c) {
    HeaderElements e;
    e.concatenation = c;
    return e;
}

HeaderElements WithPorts(ApplicationPorts p) {
    HeaderElements e;
    e.ports = p;
    return e;
}

// An element is an identifier, the length of its data and the data: 00 03 CC 02 01 is a
// concatenation with reference CC, 2 parts, part 1. The first shift number goes to element 25 and
// the second to 24, and a shift of 0 writes no element, so {1, 0} gives just 25 01 01. With all
// kinds present the order is fixed: concatenation, ports, 24, 25.
TEST(UserDataHeader, EveryElementKindRoundTrips) {
    HeaderElements all = WithConcatenation({0x1234, 3, 2, true});
    all.ports = ApplicationPorts{0x23F4, 0x0000, true};
    all.shift = {3, 2};
    HeaderElements shifts;
    shifts.shift = {1, 0};
    struct Case {
        const char* name;
        HeaderElements elements;
        std::string hex;
    };
    const Case cases[] = {
        {"none", {}, ""},
        {"concatenation_8_bit", WithConcatenation({0xCC, 2, 1, false}), "0003CC0201"},
        {"concatenation_16_bit", WithConcatenation({0xBEEF, 255, 255, true}), "0804BEEFFFFF"},
        {"ports_8_bit", WithPorts({0xF5, 0x00, false}), "0402F500"},
        {"ports_16_bit", WithPorts({0x158A, 0x23F0, true}), "0504158A23F0"},
        {"locking_shift_only", shifts, "250101"},
        {"all_in_table_order", all, "08041234030205042 3F40000240102250103"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string hex = c.hex;
        std::erase(hex, ' ');
        const std::string written = pdu::WriteHeaderElements(c.elements);
        EXPECT_EQ(CPduCodec::BytesToHex(written), hex);
        // The comparison needs the width flag to survive too, so the reader has to take it from
        // the identifier: 00 and 04 are narrow, 08 and 05 wide.
        EXPECT_TRUE(pdu::ReadHeaderElements(written) == c.elements);
    }
}

// The flag asks for the narrow element, but a value above 0xFF would lose its upper octet there,
// so the writer takes the wide one. One large port widens both: 0x00F5 goes out as 00F5 beside
// 0100. Reading this back would give the flag as true, so only the octets are compared.
TEST(UserDataHeader, ValuesBeyondEightBitsAreWrittenInTheSixteenBitElement) {
    const std::string reference =
        pdu::WriteHeaderElements(WithConcatenation({0x0100, 2, 1, false}));
    EXPECT_EQ(CPduCodec::BytesToHex(reference), "080401000201");
    const std::string port = pdu::WriteHeaderElements(WithPorts({0x00F5, 0x0100, false}));
    EXPECT_EQ(CPduCodec::BytesToHex(port), "050400F50100");
}

// A bad element is dropped alone and the reading goes on behind it, which works because the length
// tells where the next one starts.
TEST(UserDataHeader, ElementsTheReaderPassesOver) {
    const auto concatenation = [](uint16_t reference, uint8_t total, uint8_t sequence, bool wide) {
        return WithConcatenation({reference, total, sequence, wide});
    };
    struct Case {
        const char* name;
        std::string hex;
        HeaderElements expected;
    };
    // A concatenation counts only if its length is right and its part number lies between 1 and
    // the total. Of several good ones the last wins, and a bad one never clears what was read
    // before. In "0504158A" the length promises four octets and two are left, so the reading ends
    // there and keeps the earlier element.
    const Case cases[] = {
        {"total_0", "0003CC0001", {}},
        {"sequence_0", "0003CC0200", {}},
        {"sequence_beyond_total", "0003CC0203", {}},
        {"sixteen_bit_sequence_beyond_total", "08041234 0203", {}},
        {"concatenation_too_short", "0002CC02", {}},
        {"concatenation_too_long", "0004CC020100", {}},
        {"ports_wrong_length", "0403F50000", {}},
        {"sixteen_bit_ports_wrong_length", "0502158A", {}},
        {"unknown_elements_are_skipped", "0A020102 0003CC0201 7000",
         concatenation(0xCC, 2, 1, false)},
        {"a_malformed_repeat_keeps_the_good_one", "0003CC0201 0003DD0000",
         concatenation(0xCC, 2, 1, false)},
        {"the_last_good_repeat_counts", "0003CC0201 08041234 0302",
         concatenation(0x1234, 3, 2, true)},
        {"element_past_the_end", "0003CC0201 0504158A", concatenation(0xCC, 2, 1, false)},
        {"lone_identifier", "0003CC0201 05", concatenation(0xCC, 2, 1, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string hex = c.hex;
        std::erase(hex, ' ');
        EXPECT_TRUE(pdu::ReadHeaderElements(Octets(hex)) == c.expected);
    }
}

}  // namespace
}  // namespace revovu
