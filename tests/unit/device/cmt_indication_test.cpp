// "+CMT:" indications in text form pushed by the device: cut anywhere between chunks, several
// in one chunk, in the middle of a command's answer, with hexadecimal texts. The PDU form has
// tests of its own.
#include "indication_fixture.h"

namespace revovu::test {
namespace {

using namespace std::chrono_literals;

const std::string kOk = "\r\nOK\r\n";
const std::string kHello =
    "\r\n+CMT: \"+491701112223\",,\"24/05/01,12:30:00+08\"\r\nHello there\r\n";

void ExpectHello(const StoredMessage& m, const CGsmDevice& device) {
    ExpectFromUsualSender(m, device);
    EXPECT_EQ(m.text, "Hello there");
    EXPECT_EQ(m.eightBit, 0);
    EXPECT_EQ(m.serviceCentre, "");
}

// Delivered once the text's line end has come, whatever follows.
TEST_F(Indication, CutAnywhereIsDeliveredOnceWhenComplete) {
    size_t textEnd = kHello.rfind('\r');
    size_t delivered = 0;
    for (size_t cut = 1; cut < kHello.size(); ++cut) {
        script_.Push(kHello.substr(0, cut), Pace::Whole);
        Settle();
        size_t early = cut > textEnd ? 1 : 0;
        ASSERT_EQ(inbox_.Count(), delivered + early) << "cut at " << cut;
        script_.Push(kHello.substr(cut), Pace::Whole);
        ASSERT_TRUE(inbox_.WaitFor(++delivered)) << "cut at " << cut;
    }
    Settle();
    auto messages = inbox_.Messages();
    ASSERT_EQ(messages.size(), kHello.size() - 1);
    for (const StoredMessage& m : messages) {
        ExpectHello(m, device_);
    }
}

TEST_F(Indication, ByteByByte) {
    script_.Push(kHello, Pace::ByteByByte);
    ASSERT_TRUE(inbox_.WaitFor(1));
    Settle();
    ASSERT_EQ(inbox_.Count(), 1u);
    ExpectHello(inbox_.Messages()[0], device_);
}

TEST_F(Indication, SeveralInOneChunk) {
    std::string second = "\r\n+CMT: \"+4930123\",\"Anna\",\"99/12/31,23:59:59-04\"\r\nSecond\r\n";
    std::string third = "\r\n+CMT: \"+4930124\",,\r\nThird, no time stamp\r\n";
    OleDate before = OleDate::Now();
    script_.Push(kHello + second + third, Pace::Whole);
    ASSERT_TRUE(inbox_.WaitFor(3));
    auto messages = inbox_.Messages();
    ExpectHello(messages[0], device_);
    EXPECT_EQ(messages[1].originator, "+4930123");
    EXPECT_EQ(messages[1].text, "Second");
    EXPECT_EQ(messages[1].timeZone, -4);
    EXPECT_EQ(messages[2].originator, "+4930124");
    EXPECT_EQ(messages[2].text, "Third, no time stamp");
    EXPECT_GE(messages[2].timeStamp.value(), before.value());
    EXPECT_EQ(messages[2].timeStampStatus(), 0);
    EXPECT_EQ(messages[2].timeZone, 0);
}

// A partial "+CM" is kept even when other "+C..." lines came before it in the same data.
TEST_F(Indication, StartOfPrefixIsKeptAfterOtherLines) {
    script_.Push("\r\n+CMTI: \"SM\",1\r\n\r\n+CSQ: 1,2\r\n\r\n+CM", Pace::Whole);
    Settle();
    script_.Push(kHello.substr(5), Pace::Whole);
    ASSERT_TRUE(inbox_.WaitFor(1));
    ExpectHello(inbox_.Messages()[0], device_);
}

TEST_F(Indication, InTheMiddleOfACommandAnswer) {
    int32_t signal = -2;
    Dialogue({{"AT+CSQ\r", "AT+CSQ\r" + kHello + "\r\n+CSQ: 17,99\r\n" + kOk}}, Pace::ByteByByte,
             [&] { signal = device_.GetSignalQuality(); });
    EXPECT_EQ(signal, 17);
    ASSERT_TRUE(inbox_.WaitFor(1));
    ExpectHello(inbox_.Messages()[0], device_);
}

TEST_F(Indication, HexTextIsDecoded) {
    Dialogue({{"AT+CSCS=\"HEX\"\r", kOk}}, Pace::Whole,
             [&] { ASSERT_EQ(device_.SetCharacterSet("HEX"), 1); });
    script_.Push("\r\n+CMT: \"+49\",,\"24/05/01,12:30:00+08\"\r\n486900\r\n", Pace::Whole);
    ASSERT_TRUE(inbox_.WaitFor(1));
    EXPECT_EQ(inbox_.Messages()[0].text, "Hi@");
}

TEST_F(Indication, NoCallbackNoDelivery) {
    device_.SetNewMessageCallback(nullptr);
    script_.Push(kHello, Pace::Whole);
    Settle();
    device_.SetNewMessageCallback(inbox_.Callback());
    script_.Push(kHello, Pace::Whole);
    ASSERT_TRUE(inbox_.WaitFor(1));
    Settle();
    EXPECT_EQ(inbox_.Count(), 1u);
}

// A device whose received chunks the test hands over itself, as large as it likes.
class FedDevice : public HookedDevice {
  public:
    void Receive(std::string chunk) { OnReceive(std::move(chunk)); }
};

// An indication that never completes cannot grow without bound: once more than the receive
// buffer holds has come, it is dropped, and the indications after it are delivered.
TEST(UnsolicitedBuffer, IndicationThatNeverEndsIsDropped) {
    struct Case {
        const char* name;
        std::string start;  // the rest never comes: no CR for more than 4 MiB
        std::string end;
    };
    const Case cases[] = {
        {"header_without_cr", "\r\n+CMT: \"+4930\",\"", "\",\"24/05/01,12:30:00+08\"\r\nLost\r\n"},
        {"text_without_cr", "\r\n+CMT: \"+4930\",,\"24/05/01,12:30:00+08\"\r\n", ""},
    };
    const std::string filler(64 * 1024, 'x');
    for (const Case& c : cases) {
        FedDevice device;
        device.SetOwnNumber("+491709999999");
        Inbox inbox;
        device.SetNewMessageCallback(inbox.Callback());
        device.Receive(c.start);
        for (size_t fed = 0; fed <= 5 * 1024 * 1024; fed += filler.size()) {
            device.Receive(filler);
        }
        device.Receive(c.end);
        device.Receive(kHello);
        ASSERT_EQ(inbox.Count(), 1u) << c.name;
        ExpectHello(inbox.Messages()[0], device);
    }
}

}  // namespace
}  // namespace revovu::test
