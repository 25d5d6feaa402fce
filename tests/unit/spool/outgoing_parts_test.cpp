// What an entry goes out as on a port: concatenated parts with their headers in PDU mode,
// numbered parts in text mode, and the log lines that say what was left out.
#include "spool/outgoing_parts.h"

#include <gtest/gtest.h>

#include "pdu/nbs_header.h"
#include "pdu/user_data_header.h"
#include "temp_registry.h"
#include "test_texts.h"

namespace revovu {
namespace {

using test::Letters;

COutboxEntry Concatenating(std::string text) {
    COutboxEntry entry;
    entry.serviceName = "Long";
    entry.destination = "+4917012345";
    entry.text = std::move(text);
    entry.splitting = 1;
    entry.concatenate = 1;
    return entry;
}

class OutgoingPartsOf : public ::testing::Test {
  protected:
    OutgoingParts Make(const COutboxEntry& entry, bool pduMode) {
        return MakeOutgoingParts(entry, pduMode, nbs_,
                                 [this](const std::string& line) { log_ += line; });
    }
    std::vector<pdu::Concatenation> Elements(const OutgoingParts& parts) {
        std::vector<pdu::Concatenation> found;
        for (int32_t n = 1; n <= parts.count; ++n) {
            const auto read = pdu::ReadHeaderElements(parts.HeaderOf(n)).concatenation;
            EXPECT_TRUE(read) << "part " << n;
            found.push_back(read.value_or(pdu::Concatenation{}));
        }
        return found;
    }

    test::TempRegistry registry_;
    CNbsHeader nbs_;
    std::string log_;
};

TEST_F(OutgoingPartsOf, AConcatenatedMessageTakesTheNextReferenceForAllItsParts) {
    const OutgoingParts first = Make(Concatenating(Letters(400)), true);
    ASSERT_EQ(first.count, 3);
    ASSERT_EQ(first.texts.size(), 3u);
    EXPECT_EQ(first.texts[0] + first.texts[1] + first.texts[2], Letters(400));
    const std::vector<pdu::Concatenation> expected = {
        {0, 3, 1, false}, {0, 3, 2, false}, {0, 3, 3, false}};
    EXPECT_EQ(Elements(first), expected);

    // A text that fits one message has no header and uses no reference.
    const OutgoingParts single = Make(Concatenating("short"), true);
    EXPECT_EQ(single.count, 1);
    EXPECT_EQ(single.HeaderOf(1), "");

    const OutgoingParts second = Make(Concatenating(Letters(200)), true);
    const std::vector<pdu::Concatenation> next = {{1, 2, 1, false}, {1, 2, 2, false}};
    EXPECT_EQ(Elements(second), next);
    EXPECT_EQ(log_, "");
}

// 8-bit data keeps the elements of its own header in every part, after the concatenation.
TEST_F(OutgoingPartsOf, EightBitDataCarriesItsOwnElementsInEveryPart) {
    COutboxEntry entry = Concatenating("0605040B8423F0" + std::string(300, 'D'));
    entry.options = kOptionHex;
    const OutgoingParts parts = Make(entry, true);
    ASSERT_EQ(parts.count, 2);
    for (int32_t n = 1; n <= 2; ++n) {
        const pdu::HeaderElements read = pdu::ReadHeaderElements(parts.HeaderOf(n));
        EXPECT_EQ(read.concatenation, (pdu::Concatenation{0, 2, static_cast<uint8_t>(n), false}));
        EXPECT_EQ(read.ports, (pdu::ApplicationPorts{0x0B84, 0x23F0, true}));
    }
}

// Text mode carries no header: the parts are numbered instead, and the log says so.
TEST_F(OutgoingPartsOf, TextModeNumbersThePartsAndSaysSo) {
    const OutgoingParts parts = Make(Concatenating(Letters(400)), false);
    ASSERT_EQ(parts.count, 3);
    EXPECT_EQ(parts.texts[0].substr(0, 4), "1/3 ");
    EXPECT_EQ(parts.texts[2].substr(0, 4), "3/3 ");
    EXPECT_EQ(parts.HeaderOf(1), "");
    EXPECT_NE(log_.find("text mode"), std::string::npos) << log_;
    EXPECT_NE(log_.find("numbered"), std::string::npos) << log_;
}

// A stored profile may have enumerate or socket splitting beside Concatenate: both are left
// out of the parts, with a line in the log, in either mode.
TEST_F(OutgoingPartsOf, EnumerateAndSocketSplittingBesideConcatenateAreIgnoredWithALogLine) {
    auto hasSocketHeader = [](const OutgoingParts& parts) {
        return parts.texts.front().starts_with("//SCK");
    };
    COutboxEntry entry = Concatenating(Letters(200));
    entry.enumerateSplitting = 1;
    entry.nbsSplitting = 1;
    for (const bool pduMode : {true, false}) {
        SCOPED_TRACE(pduMode ? "pdu" : "text");
        log_.clear();
        const OutgoingParts parts = Make(entry, pduMode);
        ASSERT_EQ(parts.count, 2);
        EXPECT_FALSE(hasSocketHeader(parts)) << parts.texts.front();
        EXPECT_NE(log_.find("Long concatenates: its enumerate and NBS splitting are ignored"),
                  std::string::npos)
            << log_;
        if (pduMode) {
            EXPECT_EQ(parts.texts[0] + parts.texts[1], Letters(200)) << "not numbered";
        }
    }
    COutboxEntry plain = entry;
    plain.concatenate = 0;
    log_.clear();
    EXPECT_TRUE(hasSocketHeader(Make(plain, true))) << "socket segments without Concatenate";
    EXPECT_EQ(log_, "");
}

}  // namespace
}  // namespace revovu
