// Text-mode listings and "+CMT:" indications read the device's character set into UTF-8. A
// record whose text does not read in the set is passed over (it stays in the store), an
// indication dropped, and what follows is read as ever.
#include "indication_fixture.h"

namespace revovu::test {
namespace {

const std::string kOk = "\r\nOK\r\n";
const std::string kHeader = "\"REC UNREAD\",\"+491701112223\",,\"24/05/01,12:30:00+08\"\r\n";

struct ReadCase {
    const char* name;
    std::string set;
    std::string field;                // as the device writes the text
    std::optional<std::string> text;  // nullopt: it does not read in the set
    std::string world;                // "World" in the set
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

const ReadCase kReadCases[] = {
    {"gsm_umlauts_and_euro", "GSM", "{|~ \x1B\x65", "\u00E4\u00F6\u00FC \u20AC", "World"},
    {"ucs2_digits", "UCS2", "004100FC20AC041F", "A\u00FC\u20AC\u041F", "0057006F0072006C0064"},
    {"ucs2_emoji", "UCS2", "D83DDE00", "\U0001F600", "0057006F0072006C0064"},
    {"ucs2_half_a_character", "UCS2", "00410", std::nullopt, "0057006F0072006C0064"},
    {"latin1_byte", "8859-1", "caf\xE9", "caf\u00E9", "World"},
    {"pc437_bytes", "PCCP437",
     "Gr\x81\xE1"
     "e",
     "Gr\u00FC\u00DFe", "World"},
    {"ira_high_byte", "IRA", "caf\xE9", std::nullopt, "World"},
};

class TextModeListing : public ScriptedDeviceTest,
                        public ::testing::WithParamInterface<ReadCase> {};

TEST_P(TextModeListing, ReadsTheSetIntoUtf8) {
    const ReadCase& c = GetParam();
    const std::string listing =
        "\r\n+CMGL: 1," + kHeader + c.field + "\r\n+CMGL: 2," + kHeader + c.world + "\r\n" + kOk;
    Dialogue({{"AT+CMGF=1\r", kOk},
              {"AT+CSCS=\"" + c.set + "\"\r", kOk},
              {"AT+CPMS?\r", "\r\n+CPMS: \"SM\",2,30,\"SM\",2,30,\"SM\",2,30\r\n" + kOk},
              {"AT+CMGL=\"ALL\"\r", listing}},
             Pace::Whole, [&] {
                 ASSERT_EQ(device_.SetMessageFormat(kFormatText), 1);
                 ASSERT_EQ(device_.SetCharacterSet(c.set), 1);
                 device_.ListMessages();
             });
    const StoredMessage* first = device_.FindStoredMessage(1);
    if (c.text) {
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->text, *c.text);
    } else {
        EXPECT_EQ(first, nullptr) << "passed over";
    }
    const StoredMessage* second = device_.FindStoredMessage(2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->text, "World");
}

INSTANTIATE_TEST_SUITE_P(Sets, TextModeListing, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

class TextModeIndication : public Indication, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(TextModeIndication, ReadsTheSetIntoUtf8) {
    const ReadCase& c = GetParam();
    Dialogue({{"AT+CSCS=\"" + c.set + "\"\r", kOk}}, Pace::Whole,
             [&] { ASSERT_EQ(device_.SetCharacterSet(c.set), 1); });
    const std::string header = "\r\n+CMT: \"+491701112223\",,\"24/05/01,12:30:00+08\"\r\n";
    script_.Push(header + c.field + "\r\n" + header + c.world + "\r\n", Pace::Whole);
    const size_t expected = c.text ? 2 : 1;
    ASSERT_TRUE(inbox_.WaitFor(expected));
    Settle();
    std::vector<StoredMessage> messages = inbox_.Messages();
    ASSERT_EQ(messages.size(), expected);
    if (c.text) {
        EXPECT_EQ(messages[0].text, *c.text);
        ExpectFromUsualSender(messages[0], device_);
    }
    EXPECT_EQ(messages.back().text, "World");
}

INSTANTIATE_TEST_SUITE_P(Sets, TextModeIndication, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A set not known here reads nothing: no text is taken for another set's.
TEST_F(Indication, SetNotKnownHereReadsNoText) {
    Dialogue({{"AT+CSCS=\"PCDN\"\r", kOk}}, Pace::Whole,
             [&] { ASSERT_EQ(device_.SetCharacterSet("PCDN"), 1); });
    script_.Push("\r\n+CMT: \"+49\",,\"24/05/01,12:30:00+08\"\r\nHi\r\n", Pace::Whole);
    Settle();
    EXPECT_EQ(inbox_.Count(), 0u);
}

}  // namespace
}  // namespace revovu::test
