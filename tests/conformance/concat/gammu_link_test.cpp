// Long texts of a concatenating service, sent by the C host and recorded by revovu-sim, read
// by python-gammu, an independent implementation of GSM 03.40: its LinkSMS puts the parts
// together by their headers and DecodeSMS gives the text the host sent.
#include "c_host_fixture.h"
#include "oracle.h"
#include "spool/concatenation_references.h"
#include "test_texts.h"

namespace revovu::test {
namespace {

struct LinkCase {
    const char* name;
    std::string text;
    size_t parts;
    // A stored count for the destination, so the message goes with a reference of it.
    std::string storedReferences = {};
};

class GammuJoinsOurParts : public CHostOnSim {
  protected:
    GammuJoinsOurParts() { SetNumber("Outbox Active", 1); }

    // The PDUs the device accepted for one long text.
    std::vector<json> SentPdus(const LinkCase& c) {
        Profile profile;
        profile.name = "Long";
        profile.splitting = true;
        profile.concatenate = 1;
        profile.alphabet = 2;  // auto: the extension table, and UCS2 where it is needed
        SimProcess& sim = ReadyDevice({"--no-text-mode"}, profile);
        if (!c.storedReferences.empty()) {
            reg::Key::Create(reg::Root::LocalMachine,
                             std::string(kComponentKey) + "\\" + kConcatenationReferencesSubkey)
                ->WriteString("+4917012345", c.storedReferences);
        }
        HostRun run = RunHost(Join({{"register", "init"},
                                    Send(c.text, "0", "now", profile.name),
                                    {"wait", "sent", "1", "20000", "exit"}}));
        EXPECT_EQ(run.Events("sent").size(), 1u) << run.output();
        std::vector<json> pdus;
        for (const json& submit : Accepted(sim)) {
            pdus.push_back({{"pdu", submit.value("pdu", "")}, {"smsc", true}});
        }
        ForgetDevices();
        return pdus;
    }
};

TEST_F(GammuJoinsOurParts, IntoTheTextThatWasSent) {
    const LinkCase cases[] = {
        {"four_hundred_characters", Letters(400), 3},
        {"extension_characters_across_the_cuts", Repeated("x\u20AC{", 120), 4},
        {"ucs2_with_surrogate_pairs", Repeated("\u0416\U0001F600", 50), 3},
        {"sixteen_bit_references", Letters(400), 3, "300;16;0;"},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<json> pdus = SentPdus(c);
        ASSERT_EQ(pdus.size(), c.parts);
        // In reverse, as a phone may receive them.
        const json answer = AskGammu({{"link", std::vector<json>(pdus.rbegin(), pdus.rend())}});
        ASSERT_TRUE(answer.is_object()) << "python-gammu did not answer";
        ASSERT_FALSE(answer.contains("error")) << answer.dump();
        ASSERT_EQ(answer["messages"].size(), 1u) << answer.dump();
        const json& message = answer["messages"][0];
        EXPECT_EQ(message["parts"], c.parts);
        EXPECT_EQ(message["text"], c.text);
    }
}

}  // namespace
}  // namespace revovu::test
