// A service's alphabet from the C host to the PDUs revovu-sim receives: the extension table
// with its escapes, UCS2 for text outside it, parts cut in UCS2 units, and the fixed table of
// the profiles stored before there was a choice.
#include "c_host_fixture.h"
#include "pdu/pdu_codec.h"

namespace revovu::test {
namespace {

// The TPDU of a submission to +4917012345 has its TP-UDL at this offset (hex digits): first
// octet, reference, the address of ten digits, PID, DCS, VP.
constexpr size_t kUserDataLengthAt = 24;

struct SentPart {
    int32_t dataCoding;
    std::string userData;  // TP-UDL and TP-UD as hexadecimal text
    std::string text;
};

std::vector<SentPart> DecodedParts(const std::vector<json>& accepted) {
    std::vector<SentPart> parts;
    for (const json& submit : accepted) {
        CPduCodec codec;
        EXPECT_EQ(codec.Decode(submit.value("pdu", ""), true), 1) << submit.dump();
        parts.push_back({codec.dataCoding, codec.rawTpdu.substr(kUserDataLengthAt), codec.text});
    }
    return parts;
}

class AlphabetOnSim : public CHostOnSim {
  protected:
    AlphabetOnSim() { SetNumber("Outbox Active", 1); }

    std::vector<SentPart> SendThrough(std::optional<uint32_t> alphabet, const std::string& text) {
        Profile profile;
        profile.name = "Letters";
        profile.splitting = true;
        profile.alphabet = alphabet;
        SimProcess& sim = ReadyDevice({"--no-text-mode"}, profile);
        HostRun run = RunHost(Join({{"register", "init"},
                                    Send(text, "0", "now", profile.name),
                                    {"wait", "sent", "1", "10000", "exit"}}));
        const auto sent = run.Events("sent");
        EXPECT_EQ(sent.size(), 1u) << run.output();
        if (!sent.empty()) {
            EXPECT_EQ(sent[0]["status"], 1) << run.output();
        }
        std::vector<SentPart> parts = DecodedParts(Accepted(sim));
        ForgetDevices();
        return parts;
    }
};

TEST_F(AlphabetOnSim, AutoSendsTheExtensionTableAsSevenBitWithEscapes) {
    const std::string text = "Gr\u00FC\u00DFe \u20AC [x]";
    const auto parts = SendThrough(2, text);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].dataCoding, 0x00);
    EXPECT_EQ(parts[0].userData.substr(0, 2), "0E") << "11 characters, 3 of them escaped";
    EXPECT_EQ(parts[0].text, text);
}

TEST_F(AlphabetOnSim, AutoSendsOtherScriptsAsUcs2) {
    const std::string text = "\u041F\u0440\u0438\u0432\u0435\u0442";  // Привет
    const auto parts = SendThrough(2, text);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].dataCoding, 0x08);
    EXPECT_EQ(parts[0].userData, "0C041F04400438043204350442");
    EXPECT_EQ(parts[0].text, text);
}

TEST_F(AlphabetOnSim, Ucs2PartsHoldSeventyUnitsAndKeepEmojiWhole) {
    std::string text;
    for (int i = 0; i < 69; ++i) {
        text += "\u0416";
    }
    text += "\U0001F600 \u0416";  // the emoji would need units 70 and 71
    const auto parts = SendThrough(2, text);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].dataCoding, 0x08);
    EXPECT_EQ(parts[1].dataCoding, 0x08);
    EXPECT_EQ(parts[0].userData.substr(0, 2), "8A") << "69 units";
    EXPECT_EQ(parts[0].text + parts[1].text, text);
}

TEST_F(AlphabetOnSim, ProfilesWithoutTheValueKeepTheFixedTable) {
    const auto parts = SendThrough(std::nullopt, "Gr\u00FC\u00DFe \u20AC [x]");
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].dataCoding, 0x00);
    EXPECT_EQ(parts[0].text, "Gr\u00FC\u00DFe    x ");
}

}  // namespace
}  // namespace revovu::test
