// The parts that wait for their delivery reports: found by port and reference, ended by a final
// report but not by a temporary one, replaced when the reference comes round again, and
// forgotten when they waited too long or too many wait.
#include "spool/report_table.h"

#include <gtest/gtest.h>

#include "spool/report_delivery.h"
#include "temp_registry.h"

namespace revovu::test {
namespace {

constexpr double kSecond = 1.0 / 86400.0;
const OleDate kStart = OleDate::FromFields(2026, 12, 24, 12, 0, 0);

OleDate At(double seconds) {
    return OleDate::FromValue(kStart.value() + seconds * kSecond);
}

ReportedPart Part(int32_t id, int32_t part, double sentAt = 0) {
    return ReportedPart{id, part, 3, At(sentAt)};
}

struct FindCase {
    const char* name;
    std::string port;
    int32_t reference;
    bool final;
    std::optional<int32_t> messageId;  // of the part found
    bool stillWaiting;                 // the same report finds it again
};

// Message 7 waits on COM1 for reference 12 (part 1) and 13 (part 2), message 9 on COM2 for 12.
const FindCase kFindCases[] = {
    {"final_report", "COM1", 12, true, 7, false},
    {"temporary_report_keeps_it_waiting", "COM1", 12, false, 7, true},
    {"same_reference_on_another_port", "COM2", 12, true, 9, false},
    {"unknown_reference", "COM1", 99, true, std::nullopt, false},
    {"unknown_port", "COM3", 12, true, std::nullopt, false},
    {"port_names_are_exact", "com1", 12, true, std::nullopt, false},
};

class ReportTableFind : public ::testing::TestWithParam<FindCase> {};

TEST_P(ReportTableFind, MatchesPortAndReference) {
    const FindCase& c = GetParam();
    CReportTable table;
    table.Remember("COM1", 12, Part(7, 1));
    table.Remember("COM1", 13, Part(7, 2));
    table.Remember("COM2", 12, Part(9, 1));
    std::optional<ReportedPart> found = table.Find(c.port, c.reference, c.final, At(60));
    ASSERT_EQ(found.has_value(), c.messageId.has_value());
    if (found) {
        EXPECT_EQ(found->messageId, *c.messageId);
        EXPECT_EQ(found->part, 1);
        EXPECT_EQ(found->parts, 3);
    }
    EXPECT_EQ(table.Find(c.port, c.reference, true, At(61)).has_value(), c.stillWaiting);
    EXPECT_TRUE(table.Find("COM1", 13, true, At(62)).has_value()) << "the other part waits on";
}

INSTANTIATE_TEST_SUITE_P(Reports, ReportTableFind, ::testing::ValuesIn(kFindCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReportTable, AReferenceThatComesRoundAgainNamesTheNewerPart) {
    CReportTable table;
    table.Remember("COM1", 0, Part(1, 1));
    table.Remember("COM1", 0, Part(2, 4, 10));
    std::optional<ReportedPart> found = table.Find("COM1", 0, true, At(20));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->messageId, 2);
    EXPECT_EQ(found->part, 4);
    EXPECT_EQ(table.size(), 0u);
}

TEST(ReportTable, PartsThatWaitedTooLongAreForgotten) {
    TempRegistry registry;
    registry.SetTiming("Report Wait", 60 * 1000);
    CReportTable table;
    table.Remember("COM1", 1, Part(1, 1, 0));
    table.Remember("COM1", 2, Part(2, 1, 50));
    EXPECT_FALSE(table.Find("COM1", 1, true, At(61)));
    EXPECT_TRUE(table.Find("COM1", 2, true, At(61)));
}

TEST(ReportTable, TheLongestWaitingPartGoesWhenTheTableIsFull) {
    CReportTable table;
    for (size_t i = 0; i <= kMaxAwaitedReports; ++i) {
        // Spread over ports, since a device's references repeat after 256.
        table.Remember("COM" + std::to_string(i / 256), static_cast<int32_t>(i % 256),
                       Part(static_cast<int32_t>(i + 1), 1, static_cast<double>(i)));
    }
    EXPECT_EQ(table.size(), kMaxAwaitedReports);
    EXPECT_FALSE(table.Find("COM0", 0, true, At(5000))) << "the first one went";
    EXPECT_TRUE(table.Find("COM0", 1, true, At(5000)));
}

// GSM 03.40 9.2.3.15: only 0x20 to 0x3F leave the service centre trying.
TEST(ReportStatus, OnlyStillTryingIsNotFinal) {
    for (int32_t status : {0x00, 0x02, 0x1F, 0x40, 0x46, 0x60, 0x7F, 0x80, 0xFF}) {
        EXPECT_TRUE(IsFinalReportStatus(status)) << status;
    }
    for (int32_t status : {0x20, 0x25, 0x3F}) {
        EXPECT_FALSE(IsFinalReportStatus(status)) << status;
    }
}

}  // namespace
}  // namespace revovu::test
