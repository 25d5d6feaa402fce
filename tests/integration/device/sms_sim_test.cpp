// Sending, listing, deleting and pushed messages against revovu-sim; its record file shows
// what reached the device, and that refused input never did.
#include <condition_variable>

#include "sim_device.h"

namespace revovu::test {
namespace {

using namespace std::chrono_literals;

// "Hi" to +123 as an SMS-SUBMIT TPDU of 12 octets.
const std::string kHiTpdu = "1100039121F30000A702C834";
// These 16 digits are the 8 octets that stand before the TPDU once the centre is known. kDeliver
// starts with the same ones, so sent and received PDUs name one centre.
const std::string kSimCentreField = "0791947101670000";  // +491710760000
// The tests expect this to read as "Hello from sim" from +491701112223, through the centre of
// kSimCentreField.
const std::string kDeliver =
    "0791947101670000040C919471101122320000425010210300800EC8329BFD0699E5EF36689E6E03";

using SmsOnSim = SimDeviceTest;

// GetSMSC comes before the send because asking is what makes the centre known: the next test
// leaves that call out and its PDU gets the empty field instead.
TEST_F(SmsOnSim, PduSendThroughTheKnownCentre) {
    Start();
    ASSERT_EQ(device_.SetMessageFormat(kFormatPdu), 1);
    ASSERT_EQ(device_.GetSMSC(), "+491710760000");
    // -9 is neither a result nor the -1 that stands for none, so the checks below show that
    // SendMessage wrote both outputs.
    int32_t reference = -9;
    int32_t errorCode = -9;
    ASSERT_EQ(device_.SendMessage("+123", "Hi", &reference, &errorCode), 1);
    auto submits = sim_->Submits();
    ASSERT_EQ(submits.size(), 1u);
    EXPECT_EQ(submits[0]["pdu"], kSimCentreField + kHiTpdu);
    // The length counts the TPDU alone: 24 hex digits make 12 octets, and the 8 octets of the
    // centre field before them are left out.
    EXPECT_EQ(submits[0]["length"], 12);
    EXPECT_EQ(submits[0]["accepted"], true);
    EXPECT_EQ(reference, submits[0]["reference"].get<int32_t>());
    EXPECT_EQ(errorCode, -1);
}

// With no centre known the PDU carries the empty SMSC field, and the device sends through its
// own; without it the device would take the TPDU's first octet for the SMSC length.
TEST_F(SmsOnSim, PduSendWithNoCentreKnownUsesTheDevicesOwn) {
    // Nothing asks for the centre after the connect, which is the one difference in set-up from
    // the test above.
    Start();
    ASSERT_EQ(device_.SetMessageFormat(kFormatPdu), 1);
    ASSERT_EQ(device_.SendMessage("+123", "Hi"), 1);
    auto submits = sim_->Submits();
    ASSERT_EQ(submits.size(), 1u);
    EXPECT_EQ(submits[0]["pdu"], "00" + kHiTpdu);
    EXPECT_EQ(submits[0]["accepted"], true);
}

// Such a model takes the bare TPDU, so a centre the caller names cannot travel in the PDU and has
// to be set with a command of its own. Sim and device must agree here: the option changes what the
// sim expects, the list what the device writes.
TEST_F(SmsOnSim, PduSendWithoutSmscForListedModels) {
    Start({"--no-smsc-in-pdu"});
    device_.pduNoSmscList = "RS-100|";
    ASSERT_EQ(device_.ApplyModelQuirks(), 1);
    ASSERT_EQ(device_.SetMessageFormat(kFormatPdu), 1);
    ASSERT_EQ(device_.SendMessage("+123", "Hi", nullptr, nullptr, {.smsc = "+4917212345"}), 1);
    EXPECT_TRUE(AnyCommandStartsWith("AT+CSCA=\"+4917212345\""));
    auto submits = sim_->Submits();
    ASSERT_EQ(submits.size(), 1u);
    EXPECT_EQ(submits[0]["pdu"], kHiTpdu);
    EXPECT_EQ(submits[0]["accepted"], true);
}

// In GSM the at sign is the code 00, which no text-mode line may hold: the message goes in
// UCS2 digits.
TEST_F(SmsOnSim, TextSendInGsmAndHex) {
    // Both ways keep the 00 of the at sign off the line: the first message falls back to UCS2 by
    // itself, the second is written as hex digits because the character set was chosen beforehand.
    Start();
    ASSERT_EQ(device_.SetMessageFormat(kFormatText), 1);
    int32_t reference = -9;
    ASSERT_EQ(device_.SendMessage("+4917012345", "Hello @ there", &reference), 1);
    ASSERT_EQ(device_.SetCharacterSet("HEX"), 1);
    ASSERT_EQ(device_.SendMessage("+4917012345", "A@"), 1);
    auto submits = sim_->Submits();
    ASSERT_EQ(submits.size(), 2u);
    EXPECT_EQ(submits[0]["mode"], "text");
    EXPECT_EQ(submits[0]["da"], "+4917012345");
    EXPECT_EQ(submits[0]["charset"], "UCS2");
    EXPECT_EQ(submits[0]["decoded"], "Hello @ there");
    EXPECT_EQ(reference, submits[0]["reference"].get<int32_t>());
    // Two digits for each GSM code: "A" is 41 and the at sign is 00, here sent as two harmless "0"
    // characters.
    EXPECT_EQ(submits[1]["text"], "4100");
    EXPECT_EQ(submits[1]["decoded"], "A@");
}

TEST_F(SmsOnSim, RefusedSendGivesTheErrorCode) {
    // Just the first submit fails, so the same call repeated shows that a refusal does not stick.
    Start({"--fail-submits", "1", "--fail-code", "500"});
    ASSERT_EQ(device_.SetMessageFormat(kFormatPdu), 1);
    int32_t reference = -9;
    int32_t errorCode = -9;
    EXPECT_EQ(device_.SendMessage("+123", "Hi", &reference, &errorCode), 0);
    EXPECT_EQ(reference, -1);
    EXPECT_EQ(errorCode, 500);
    EXPECT_EQ(device_.SendMessage("+123", "Hi", &reference, &errorCode), 1);
    // The success replaces the 500 of the call before; a caller that reuses the variable does not
    // see an old error.
    EXPECT_EQ(errorCode, -1);
}

// The cancel leaves the device ready for the next command.
TEST_F(SmsOnSim, DeviceThatNeverPromptsIsCancelled) {
    Start({"--no-prompt"});
    ASSERT_EQ(device_.SetMessageFormat(kFormatText), 1);
    int32_t reference = -9;
    int32_t errorCode = -9;
    EXPECT_EQ(device_.SendMessage("+123", "Hi", &reference, &errorCode), 0);
    EXPECT_EQ(reference, -1);
    // No prompt means no error answer with a number in it either, so the failed send reports -1,
    // as a success does; the return value tells the two apart.
    EXPECT_EQ(errorCode, -1);
    EXPECT_TRUE(sim_->Submits().empty());
    EXPECT_EQ(device_.Probe(), 1);
}

// Each case hides a control character in the number, the text or the centre. Ctrl-Z would end the
// text early and ESC would abandon it, so that the rest of the line would be read as a command;
// AT+CMGD=1,4 would then empty the store. The refusal has to come before the first byte of the
// send is written.
TEST_F(SmsOnSim, NothingInjectedReachesTheDevice) {
    struct Case {
        int32_t format;
        std::string number;
        std::string text;
        std::string smsc;
    };
    const Case cases[] = {
        {kFormatText, "+123\"\r\nAT+CMGD=1,4\r", "Hi", ""},
        {kFormatText, "+123", "Hi\x1a\r\nAT+CMGD=1,4\r", ""},
        {kFormatText, "+123", "Hi\x1b\r\nAT+CMGD=1,4\r", ""},
        // A backspace or DEL edits the text inside the device, a NUL is lost on the way.
        {kFormatText, "+123", "Pay 100" + std::string(3, '\b') + "999", ""},
        {kFormatText, "+123", "Pay 100" + std::string(3, '\x7f') + "999", ""},
        {kFormatText, "+123", std::string("Hi\0there", 8), ""},
        {kFormatText, "+123", "Hi\tthere", ""},
        {kFormatText, "+123", "Hi", "+49\"\r\nAT+CMGD=1,4\r"},
        {kFormatPdu, "+123\r\nAT+CMGD=1,4\r", "Hi", ""},
        {kFormatPdu, "+123", "Hi", "+49\x1a\r\nAT+CMGD=1,4\r"},
    };
    // The one stored message is the witness: it would be gone if a delete command had got through,
    // and the listing at the end still finds it.
    Start({}, {{{"from", "+4930123"}, {"text", "keep me"}}});
    for (const Case& c : cases) {
        ASSERT_EQ(device_.SetMessageFormat(c.format), 1);
        int32_t errorCode = 0;
        EXPECT_EQ(device_.SendMessage(c.number, c.text, nullptr, &errorCode, {.smsc = c.smsc}), 0);
        EXPECT_EQ(errorCode, kSendRefused) << "not a failure of the device";
    }
    // The default centre is taken without a result to check, so the refusal shows at the next
    // send, which names no centre of its own.
    device_.StoreDefaultSMSC("+49\"\r\nAT+CMGD=1,4\r");
    int32_t errorCode = 0;
    EXPECT_EQ(device_.SendMessage("+123", "Hi", nullptr, &errorCode), 0);
    EXPECT_EQ(errorCode, kSendRefused);
    // Checked on the sim's record and not on return values alone: neither the send command nor the
    // one that sets the centre was begun.
    EXPECT_FALSE(AnyCommandStartsWith("AT+CMGS"));
    EXPECT_FALSE(AnyCommandStartsWith("AT+CSCA"));
    EXPECT_FALSE(AnyCommandStartsWith("AT+CMGD"));
    EXPECT_TRUE(sim_->Submits().empty());
    // The last case left the device in PDU form, so the format is set again before listing.
    ASSERT_EQ(device_.SetMessageFormat(kFormatText), 1);
    EXPECT_EQ(device_.ListMessages(), 1);
}

// Each entry brings its own difficulty: a line break within a text, a comma in one, a negative
// zone, two-digit years on both sides of 2000, and a draft without a timestamp.
const std::vector<nlohmann::json> kTextInbox = {
    {{"from", "+491701112223"}, {"timestamp", "24/05/01,12:30:00+08"}, {"text", "Hello"}},
    {{"from", "+4930123"},
     {"timestamp", "99/12/31,23:59:59-04"},
     {"text", "Two\r\nlines"},
     {"stat", "REC READ"}},
    {{"from", "+4930124"}, {"text", "Draft, unsent"}, {"stat", "STO UNSENT"}},
    {{"from", "+4930125"}, {"timestamp", "00/01/02,03:04:05+00"}, {"text", "Last"}},
};

TEST_F(SmsOnSim, TextListingWithAndWithoutBlankLines) {
    for (const auto& args :
         std::vector<std::vector<std::string>>{{}, {"--cmgl-blank-line"}, {"--echo", "0"}}) {
        Start(args, kTextInbox);
        ASSERT_EQ(device_.SetMessageFormat(kFormatText), 1);
        ASSERT_EQ(device_.ListMessages(), 4);
        const auto& list = device_.MessageList();
        EXPECT_EQ(list[0].text, "Hello");
        EXPECT_EQ(list[0].status, kStatusReceivedUnread);
        EXPECT_EQ(list[0].originator, "+491701112223");
        // Zones stay in the quarter hours of the timestamp: +08 is two hours ahead of UTC, and -04
        // below is one hour behind.
        EXPECT_EQ(list[0].timeZone, 8);
        EXPECT_EQ(list[1].text, "Two\r\nlines");
        EXPECT_EQ(list[1].status, kStatusReceivedRead);
        EXPECT_EQ(list[1].timeZone, -4);
        EXPECT_EQ(list[2].text, "Draft, unsent");
        EXPECT_EQ(list[2].status, kStatusStoredUnsent);
        EXPECT_EQ(list[2].originator, "+4930124");
        EXPECT_EQ(list[3].text, "Last");
        DateTimeFields fields;
        ASSERT_TRUE(list[1].timeStamp.ToFields(fields));
        // The two-digit year 99 belongs to the last century, while 00 in the last message is 2000.
        EXPECT_EQ(fields.year, 1999);
        ASSERT_TRUE(list[3].timeStamp.ToFields(fields));
        EXPECT_EQ(fields.year, 2000);
        for (const StoredMessage& m : list) {
            // The listing does not carry the receiving number; this is the own number that Start
            // gave the device.
            EXPECT_EQ(m.recipient, "+491709999999");
            EXPECT_EQ(m.port, sim_->port());
        }
    }
}

TEST_F(SmsOnSim, PduListingDeleteAndStoreSize) {
    Start({"--store-size", "5"}, {{{"pdu", kDeliver}}, {{"pdu", kDeliver}, {"index", 4}}});
    ASSERT_EQ(device_.SetMessageFormat(kFormatPdu), 1);
    // The size is the capacity of the store, 5 slots, and not the 2 messages in it.
    EXPECT_EQ(device_.GetStoreSize(), 5);
    ASSERT_EQ(device_.ListMessages(), 2);
    const StoredMessage* fourth = device_.FindStoredMessage(4);
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->text, "Hello from sim");
    EXPECT_EQ(fourth->originator, "+491701112223");
    EXPECT_EQ(fourth->serviceCentre, "+491710760000");
    EXPECT_EQ(device_.FindStoredMessage(2), nullptr);
    EXPECT_EQ(device_.DeleteMessage(4), 1);
    // Slot 9 lies beyond the 5 slots, so the device refuses and the call gives 0.
    EXPECT_EQ(device_.DeleteMessage(9), 0);
    EXPECT_EQ(device_.ListMessages(), 1);
    EXPECT_EQ(device_.FindStoredMessage(4), nullptr);
}

// At a real line speed a listing arrives over a while: a text that is the line "OK" is no end
// of it, and nothing of it is left over for the commands after it.
TEST_F(SmsOnSim, TextOkAtLineSpeedIsAMessage) {
    Start({"--baud", "9600"}, {{{"from", "+4930123"}, {"text", "OK"}},
                               {{"from", "+4930124"}, {"text", "Fine\r\nOK"}},
                               {{"from", "+4930125"}, {"text", "Last"}}});
    ASSERT_EQ(device_.SetMessageFormat(kFormatText), 1);
    // The second round would trip over anything the first listing left unread.
    for (int poll = 0; poll < 2; ++poll) {
        ASSERT_EQ(device_.ListMessages(), 3) << poll;
        EXPECT_EQ(device_.MessageList()[0].text, "OK");
        EXPECT_EQ(device_.MessageList()[1].text, "Fine\r\nOK");
        EXPECT_EQ(device_.MessageList()[2].text, "Last");
        // A different command right after the listing: a leftover "OK" would be taken for its
        // answer and the size would be wrong.
        EXPECT_EQ(device_.GetStoreSize(), 30) << poll;
    }
}

// A store that takes longer to list than the listing's time-out is listed whole, as long as
// its records keep coming.
TEST_F(SmsOnSim, LargeStoreAtLineSpeedIsListedWhole) {
    // At 38400 baud about 3840 characters pass in a second, and 40 PDUs of 80 digits are 3200, so
    // the listing needs over 800 ms against a time-out of 300. The time-out therefore has to run
    // from the latest record and not from the command.
    registry_.SetTiming("List Timeout", 300);
    std::vector<nlohmann::json> inbox(40, {{"pdu", kDeliver}});
    Start({"--baud", "38400", "--store-size", "40"}, inbox);
    ASSERT_EQ(device_.SetMessageFormat(kFormatPdu), 1);
    for (int poll = 0; poll < 2; ++poll) {
        ASSERT_EQ(device_.ListMessages(), 40) << poll;
        // Slots count from 1, so 40 is the last record, the first to be missing from a listing cut
        // short.
        EXPECT_EQ(device_.FindStoredMessage(40)->text, "Hello from sim");
        EXPECT_EQ(device_.GetStoreSize(), 40) << poll;
    }
}

// The device repeats the text after the prompt; an "OK" line in it is not the device's answer.
TEST_F(SmsOnSim, EchoedOkLineIsNoSuccess) {
    // The delay holds the device's answer back, so the echoed "OK" line is there to be read well
    // before it.
    Start({"--fail-submits", "1", "--fail-code", "500", "--delay", "300"});
    ASSERT_EQ(device_.SetMessageFormat(kFormatText), 1);
    int32_t reference = -9;
    int32_t errorCode = -9;
    EXPECT_EQ(device_.SendMessage("+4917012345", "Fine\r\nOK\r\nthanks", &reference, &errorCode),
              0);
    // The 500 can only come from the real answer, which shows that the send waited past the echo.
    EXPECT_EQ(errorCode, 500);
    EXPECT_EQ(device_.SendMessage("+4917012345", "Fine\r\nOK\r\nthanks", &reference, &errorCode),
              1);
    auto submits = sim_->Submits();
    ASSERT_EQ(submits.size(), 2u);
    EXPECT_EQ(submits[1]["text"], "Fine\r\nOK\r\nthanks");
    EXPECT_EQ(reference, submits[1]["reference"].get<int32_t>());
}

TEST_F(SmsOnSim, PushedMessagesReachTheCallback) {
    Start();
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<StoredMessage> messages;
    // The callback runs on the device's reader thread while the test goes on, so the mutex guards
    // the vector on both sides.
    device_.SetNewMessageCallback([&](const StoredMessage& m) {
        std::lock_guard lock(mutex);
        messages.push_back(m);
        arrived.notify_all();
    });
    ASSERT_TRUE(sim_->PushCmt("+491701112223", "First", "24/05/01,12:30:00+08"));
    ASSERT_TRUE(sim_->PushCmt("+4930123", "Second, with comma", "99/12/31,23:59:59-04"));
    EXPECT_EQ(device_.GetSignalQuality(), 21);  // a transaction meanwhile
    std::unique_lock lock(mutex);
    // The condition looks at the count, so messages that arrived before the wait began are not
    // missed.
    ASSERT_TRUE(arrived.wait_for(lock, 3s, [&] { return messages.size() >= 2; }));
    EXPECT_EQ(messages[0].originator, "+491701112223");
    EXPECT_EQ(messages[0].text, "First");
    // A pushed message was not read from a slot of the store, so it has no index to delete it by.
    EXPECT_EQ(messages[0].index, -1);
    EXPECT_EQ(messages[0].recipient, "+491709999999");
    EXPECT_EQ(messages[1].text, "Second, with comma");
    EXPECT_EQ(messages[1].timeZone, -4);
}

}  // namespace
}  // namespace revovu::test
