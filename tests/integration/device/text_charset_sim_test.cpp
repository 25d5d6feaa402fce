// Text mode both ways in the device's character set, against revovu-sim over its pty: texts sent
// to the sim's own number come back as new messages, so what went out is read back by listing
// (or pushed with "+CMT:") and must equal the original.
#include "../../unit/device/pushed_inbox.h"
#include "pdu/gsm_text.h"
#include "sim_device.h"

namespace revovu::test {
namespace {

const std::string kOwnNumber = "+491701234567";  // the sim's
const std::string kGrusse = "Gr\u00FC\u00DFe \u20AC [x]";
const std::string kPrivet = "\u041F\u0440\u0438\u0432\u0435\u0442";

class TextCharsetOnSim : public SimDeviceTest {
  protected:
    // Ends the reader thread before the inbox it delivers to goes.
    ~TextCharsetOnSim() override { device_.Disconnect(); }

    void StartInTextMode() {
        Start({"--echo", "0", "--own-number", kOwnNumber});
        ASSERT_EQ(device_.SetMessageFormat(kFormatText), 1);
        ASSERT_EQ(device_.GetCharacterSet(), "GSM");
    }

    // As a service of the automatic alphabet sends it.
    int SendToOwnNumber(const std::string& text) {
        return device_.SendMessage(
            kOwnNumber, text, nullptr, nullptr,
            SubmitForm{.coding = pdu::CodingFor(text, pdu::Alphabet::kAuto)});
    }

    std::vector<std::string> ListedTexts() {
        device_.ListMessages();
        std::vector<std::string> texts;
        for (const StoredMessage& m : device_.MessageList()) {
            texts.push_back(m.text);
        }
        return texts;
    }

    Inbox inbox_;
};

TEST_F(TextCharsetOnSim, SentTextsComeBackWhole) {
    StartInTextMode();
    ASSERT_EQ(SendToOwnNumber(kGrusse), 1);
    ASSERT_EQ(SendToOwnNumber(kPrivet), 1);
    EXPECT_EQ(device_.DeviceCharacterSet(), "GSM");
    EXPECT_EQ(device_.GetCharacterSet(), "GSM") << "the device's own set again";

    // GSM has no line form for the escapes and the sharp s (1E), nor a place for Cyrillic:
    // both went as UTF-16, the first one still 7-bit on the air.
    auto submits = sim_->Submits();
    ASSERT_EQ(submits.size(), 2u);
    for (const auto& submit : submits) {
        EXPECT_EQ(submit["charset"], "UCS2");
    }
    EXPECT_EQ(submits[0]["dcs"], 0);
    EXPECT_EQ(submits[0]["decoded"], kGrusse);
    EXPECT_EQ(submits[1]["dcs"], 8);
    EXPECT_EQ(submits[1]["decoded"], kPrivet);

    // Listed in GSM the device writes the escapes of the extension table; Cyrillic it cannot
    // write there, but it can in UCS2.
    EXPECT_EQ(ListedTexts().at(0), kGrusse);
    ASSERT_EQ(device_.SetCharacterSet("UCS2"), 1);
    EXPECT_EQ(ListedTexts(), (std::vector<std::string>{kGrusse, kPrivet}));
}

TEST_F(TextCharsetOnSim, SetsOfSingleBytesCarryWhatTheyHold) {
    StartInTextMode();
    const std::string cafe = "Caf\u00E9 \u00E0 5\u00A3";
    ASSERT_EQ(device_.SetCharacterSet("8859-1"), 1);
    ASSERT_EQ(SendToOwnNumber(cafe), 1);
    ASSERT_EQ(device_.SetCharacterSet("IRA"), 1);
    ASSERT_EQ(SendToOwnNumber(cafe), 1);
    auto submits = sim_->Submits();
    ASSERT_EQ(submits.size(), 2u);
    EXPECT_EQ(submits[0]["charset"], "8859-1") << "8859-1 holds every letter";
    EXPECT_EQ(submits[1]["charset"], "UCS2") << "IRA holds none of the accents";
    EXPECT_EQ(device_.GetCharacterSet(), "IRA");
    ASSERT_EQ(device_.SetCharacterSet("8859-1"), 1);
    EXPECT_EQ(ListedTexts(), (std::vector<std::string>{cafe, cafe}));
}

// Pushed in the device's set: from a device in GSM, "äöü €" arrives as it was written.
TEST_F(TextCharsetOnSim, PushedTextsReadTheDevicesSet) {
    StartInTextMode();
    device_.SetNewMessageCallback(inbox_.Callback());
    const std::string umlauts = "\u00E4\u00F6\u00FC \u20AC";
    ASSERT_TRUE(sim_->PushCmt("+4930123", umlauts));
    ASSERT_TRUE(inbox_.WaitFor(1));
    ASSERT_EQ(device_.SetCharacterSet("UCS2"), 1);
    ASSERT_TRUE(sim_->PushCmt("+4930123", kPrivet));
    ASSERT_TRUE(inbox_.WaitFor(2));
    // A message to the own number comes back pushed where AT+CNMI says so.
    ASSERT_EQ(device_.SetCharacterSet("GSM"), 1);
    ASSERT_EQ(device_.SendInitString("AT+CNMI=2,2,0,0,0"), 1);
    ASSERT_EQ(SendToOwnNumber(kGrusse), 1);
    ASSERT_TRUE(inbox_.WaitFor(3));
    const auto messages = inbox_.Messages();
    EXPECT_EQ(messages[0].text, umlauts);
    EXPECT_EQ(messages[1].text, kPrivet);
    EXPECT_EQ(messages[2].text, kGrusse);
    EXPECT_EQ(messages[2].originator, kOwnNumber);
}

}  // namespace
}  // namespace revovu::test
