// Delivery reports and store notices the device pushes ("+CDS:" in PDU and in text form,
// "+CMTI:", "+CDSI:"), alone and mixed with "+CMT:" messages, whole and one byte at a time;
// the status records of a listing kept apart from its messages; and what start-up asks the
// device for.
#include <condition_variable>
#include <mutex>

#include "indication_fixture.h"

namespace revovu::test {
namespace {

// Checks how a connected device sorts what the phone sends: status reports, store notices and
// messages each go their own way. The pushed cases write raw bytes to the line and then wait on
// ReportsHeard, which the callbacks fill under a mutex. The stored cases script an AT+CMGL listing
// and compare MessageList() with TakeReportList(). Every report expected here has reference 42 and
// the same times, so ExpectReportOf42 serves PDU and text form, pushed or listed.
const std::string kOk = "\r\nOK\r\n";
// Reference 42 to +4917012345, taken 24/05/01 12:30:00+08, delivered 12:30:05+08; TP-ST
// follows.
const std::string kReportHead = "0791947101670000062A0A9194711032544250102103008042501021035080";
// The length 24 announced with this PDU leaves out the service centre: the string is 32 octets
// long and the first 8 hold the centre. Another last octet changes only the status.
const std::string kReportPdu = kReportHead + "00";
const std::string kReportFields =
    "6,42,\"+4917012345\",145,\"24/05/01,12:30:00+08\",\"24/05/01,12:30:05+08\",0";
const std::string kHello =
    "\r\n+CMT: \"+491701112223\",,\"24/05/01,12:30:00+08\"\r\nHello there\r\n";
// An SMS-DELIVER: no report.
const std::string kDeliverPdu =
    "0791947101670000040C919471101122320000425010210300800EC8329BFD0699E5EF36689E6E03";

// Collects what the two callbacks deliver. One mutex guards both the reports and the notice count,
// and one condition variable announces a change in either, so a test can wait for both at once.
class ReportsHeard {
  public:
    DeliveryReportCallback Callback() {
        return [this](const DeliveryReport& report) {
            std::lock_guard lock(mutex_);
            reports_.push_back(report);
            changed_.notify_all();
        };
    }
    StoreNoticeCallback Notices() {
        return [this] {
            std::lock_guard lock(mutex_);
            ++notices_;
            changed_.notify_all();
        };
    }
    // Waits for at least these counts and gives false after three seconds without them. The counts
    // are tested before sleeping, so earlier arrivals are not missed and zero for both returns at
    // once. A surplus does not show here.
    bool WaitFor(size_t reports, int notices) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(3),
                                 [&] { return reports_.size() >= reports && notices_ >= notices; });
    }
    std::vector<DeliveryReport> Reports() {
        std::lock_guard lock(mutex_);
        return reports_;
    }
    int NoticeCount() {
        std::lock_guard lock(mutex_);
        return notices_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<DeliveryReport> reports_;
    int notices_ = 0;
};

class PushedReport : public Indication {
  protected:
    void SetUp() override {
        Indication::SetUp();
        device_.SetDeliveryReportCallback(heard_.Callback());
        device_.SetStoreNoticeCallback(heard_.Notices());
    }
    ReportsHeard heard_;
};

// The report of reference 42 as the constants above give it.
void ExpectReportOf42(const DeliveryReport& report, int32_t status = 0,
                      const std::string& recipient = "+4917012345") {
    EXPECT_EQ(report.messageReference, 42);
    EXPECT_EQ(report.recipient, recipient);
    EXPECT_EQ(report.reportStatus, status);
    // The zone counts quarter hours, so +08 is 8, two hours. The hour below stays 12 as the device
    // wrote it, not 10 as in UTC.
    EXPECT_EQ(report.dischargeZone, 8);
    DateTimeFields fields;
    ASSERT_TRUE(report.discharged.ToFields(fields));
    EXPECT_EQ(fields.hour, 12);
    EXPECT_EQ(fields.minute, 30);
    EXPECT_EQ(fields.second, 5);
    // The two times differ only in their seconds, 5 against 0, so this catches them being swapped.
    ASSERT_TRUE(report.submitted.ToFields(fields));
    EXPECT_EQ(fields.second, 0);
}

// The three counts serve twice in the test: as the minimum to wait for, then as the exact number
// allowed.
struct PushCase {
    const char* name;
    std::string pushed;
    size_t reports;  // each the report of reference 42
    int notices;
    size_t messages;
    std::string recipient = "+4917012345";
};

// In all_in_one_chunk the order is message, text report, notice, PDU report, message, hence 2, 1
// and 2. A recipient that is no number leaves the report standing with an empty recipient, while
// reference 300, above the 255 an octet holds, drops the whole report.
const PushCase kPushCases[] = {
    {"cds_pdu_form", "\r\n+CDS: 24\r\n" + kReportPdu + "\r\n", 1, 0, 0},
    {"cds_text_form", "\r\n+CDS: " + kReportFields + "\r\n", 1, 0, 0},
    {"cmti", "\r\n+CMTI: \"SM\",3\r\n", 0, 1, 0},
    {"cdsi", "\r\n+CDSI: \"SM\",4\r\n", 0, 1, 0},
    {"all_in_one_chunk",
     kHello + "\r\n+CDS: " + kReportFields + "\r\n\r\n+CMTI: \"SM\",3\r\n\r\n+CDS: 24\r\n" +
         kReportPdu + "\r\n" + kHello,
     2, 1, 2},
    // A report that does not read goes with its lines; what follows it is still heard.
    {"cds_pdu_not_a_report", "\r\n+CDS: 40\r\n" + kDeliverPdu + "\r\n\r\n+CDSI: \"SM\",1\r\n", 0, 1,
     0},
    {"cds_text_missing_fields", "\r\n+CDS: 6,42,\"+4917012345\"\r\n" + kHello, 0, 0, 1},
    {"cds_text_recipient_no_number",
     "\r\n+CDS: 6,42,\"+49\xC7\xCE\",145,\"24/05/01,12:30:00+08\",\"24/05/01,12:30:05+08\",0\r\n",
     1, 0, 0, ""},
    {"cds_text_reference_beyond_an_octet",
     "\r\n+CDS: 6,300,\"+4917012345\",145,\"24/05/01,12:30:00+08\",\"24/05/01,12:30:05+08\",0\r\n" +
         kHello,
     0, 0, 1},
};

class PushedReports : public PushedReport,
                      public ::testing::WithParamInterface<std::tuple<PushCase, Pace>> {};

TEST_P(PushedReports, AreHeardOnceEach) {
    const auto& [c, pace] = GetParam();
    script_.Push(c.pushed, pace);
    ASSERT_TRUE(heard_.WaitFor(c.reports, c.notices));
    ASSERT_TRUE(inbox_.WaitFor(c.messages));
    // The waits prove only a minimum and pass at once where 0 is expected, so the exact counts are
    // compared after this step.
    Settle();
    const auto reports = heard_.Reports();
    ASSERT_EQ(reports.size(), c.reports);
    for (const DeliveryReport& report : reports) {
        ExpectReportOf42(report, 0, c.recipient);
        EXPECT_EQ(report.index, kPushedMessageIndex);
        EXPECT_EQ(report.port, device_.GetPortName());
    }
    EXPECT_EQ(heard_.NoticeCount(), c.notices);
    EXPECT_EQ(inbox_.Count(), c.messages);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PushedReports, InBothPaces(kPushCases), PacedCaseName());

using StoredReports = PushedReport;

// ListMessages() asks for the store's size before it lists, so a listing script needs this step
// between the format and AT+CMGL.
const Step kStoreSize = {"AT+CPMS?\r", "\r\n+CPMS: \"SM\",3,30,\"SM\",3,30,\"SM\",3,30\r\n" + kOk};

// Reports and messages share the store: the listing keeps them apart, each with its place,
// and hands the reports over once.
TEST_F(StoredReports, PduListingKeepsReportsApartFromMessages) {
    const std::string failed = kReportHead + "46";
    Dialogue({{"AT+CMGF=0\r", kOk},
              kStoreSize,
              {"AT+CMGL=4\r", "\r\n+CMGL: 1,0,,24\r\n" + kReportPdu + "\r\n+CMGL: 2,1,,40\r\n" +
                                  kDeliverPdu + "\r\n+CMGL: 3,1,,24\r\n" + failed + "\r\n" + kOk}},
             Pace::Whole, [&] {
                 ASSERT_EQ(device_.SetMessageFormat(kFormatPdu), 1);
                 EXPECT_EQ(device_.ListMessages(), 1);
             });
    ASSERT_EQ(device_.MessageList().size(), 1u);
    EXPECT_EQ(device_.MessageList()[0].index, 2);
    const auto reports = device_.TakeReportList();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].index, 1);
    EXPECT_EQ(reports[0].status, 0);
    ExpectReportOf42(reports[0]);
    EXPECT_EQ(reports[1].index, 3);
    // The last octet is hexadecimal, so 46 is 70 in decimal. A status other than 0 does not keep a
    // report out of the list.
    ExpectReportOf42(reports[1], 0x46);
    EXPECT_TRUE(device_.TakeReportList().empty()) << "taken once";
}

// A status record has no text line: the record after it keeps its own text.
TEST_F(StoredReports, TextListingReadsStatusRecordsWithoutATextLine) {
    Dialogue({{"AT+CMGF=1\r", kOk},
              kStoreSize,
              {"AT+CMGL=\"ALL\"\r",
               "\r\n+CMGL: 1,\"REC UNREAD\"," + kReportFields +
                   "\r\n+CMGL: 2,\"REC READ\",\"+4930123\",,\"24/05/01,12:30:00+08\"\r\nHi\r\n" +
                   "+CMGL: 3,\"REC READ\",6,42,\"4917012345\",145,\"24/05/01,12:30:00+08\","
                   "\"24/05/01,12:30:05+08\",0\r\n" +
                   kOk}},
             Pace::ByteByByte, [&] {
                 ASSERT_EQ(device_.SetMessageFormat(kFormatText), 1);
                 EXPECT_EQ(device_.ListMessages(), 1);
             });
    ASSERT_EQ(device_.MessageList().size(), 1u);
    EXPECT_EQ(device_.MessageList()[0].index, 2);
    EXPECT_EQ(device_.MessageList()[0].text, "Hi");
    const auto reports = device_.TakeReportList();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].index, 1);
    EXPECT_EQ(reports[0].status, kStatusReceivedUnread);
    ExpectReportOf42(reports[0]);
    EXPECT_EQ(reports[1].index, 3);
    EXPECT_EQ(reports[1].status, kStatusReceivedRead);
    ExpectReportOf42(reports[1]);  // type 145 gives the number its "+"
}

}  // namespace
}  // namespace revovu::test
