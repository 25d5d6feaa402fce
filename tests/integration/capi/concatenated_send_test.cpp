// Long texts of a concatenating service from the C host to revovu-sim: the parts carry one
// reference with their total and place, the host hears of one message, failed parts are tried
// again with the same header, the references count on across messages and restarts, and a
// device in text mode gets numbered parts.
#include "c_host_fixture.h"
#include "pdu/pdu_codec.h"
#include "test_texts.h"

namespace revovu::test {
namespace {

struct ReceivedPart {
    std::optional<pdu::Concatenation> concatenation;
    std::string text;
};

std::vector<ReceivedPart> DecodedParts(const std::vector<json>& accepted) {
    std::vector<ReceivedPart> parts;
    for (const json& submit : accepted) {
        CPduCodec codec;
        EXPECT_EQ(codec.Decode(submit.value("pdu", ""), true), 1) << submit.dump();
        parts.push_back({codec.header.concatenation, codec.text});
    }
    return parts;
}

class ConcatenatedOnSim : public CHostOnSim {
  protected:
    ConcatenatedOnSim() { SetNumber("Outbox Active", 1); }

    static Profile Concatenating(uint32_t resendAttempts = 0) {
        Profile profile;
        profile.name = "Long";
        profile.splitting = true;
        profile.concatenate = 1;
        profile.resendAttempts = resendAttempts;
        return profile;
    }

    // Sends the texts one after the other in one run of the host; the sent events.
    static std::vector<json> SendAll(
        const std::vector<std::pair<std::string, std::string>>& sends) {
        Steps steps{"register", "init"};
        for (const auto& [destination, text] : sends) {
            steps = Join({steps, Send(text, "0", "now", "Long", "ws1", "0", destination)});
        }
        steps = Join({steps, {"wait", "sent", std::to_string(sends.size()), "20000", "exit"}});
        HostRun run = RunHost(steps);
        EXPECT_EQ(run.Events("sent").size(), sends.size()) << run.output();
        return run.Events("sent");
    }
};

TEST_F(ConcatenatedOnSim, FourHundredCharactersGoAsThreePartsOfOneMessage) {
    SimProcess& sim = ReadyDevice({"--no-text-mode"}, Concatenating());
    const std::string text = Letters(400);
    HostRun run = RunHost(Join({{"register", "init"},
                                Send(text, "0", "now", "Long"),
                                {"wait", "sent", "1", "20000", "exit"}}));
    ASSERT_EQ(run.Events("sent").size(), 1u) << run.output();
    EXPECT_EQ(run.Events("sent")[0]["status"], 1);
    EXPECT_EQ(run.Events("sent")[0]["parts"], 3);
    EXPECT_EQ(run.Events("progress").size(), 3u);

    const std::vector<ReceivedPart> parts = DecodedParts(Accepted(sim));
    ASSERT_EQ(parts.size(), 3u);
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        ASSERT_TRUE(parts[i].concatenation) << "part " << i + 1;
        EXPECT_EQ(parts[i].concatenation->reference, parts[0].concatenation->reference);
        EXPECT_FALSE(parts[i].concatenation->sixteenBit);
        EXPECT_EQ(parts[i].concatenation->total, 3);
        EXPECT_EQ(parts[i].concatenation->sequence, i + 1);
        joined += parts[i].text;
    }
    EXPECT_EQ(parts[0].text.size(), 153u);
    EXPECT_EQ(joined, text);
}

// A refused part is tried again as it was, header and all; the message then counts as failed,
// as every message of several parts does after a failed try.
TEST_F(ConcatenatedOnSim, ARefusedPartIsTriedAgainWithTheSameHeader) {
    SimProcess& sim = ReadyDevice({"--no-text-mode", "--fail-submits", "1"}, Concatenating(1));
    const std::vector<json> sent = SendAll({{"+4917012345", Letters(200)}});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["status"], 2);
    EXPECT_EQ(sent[0]["parts"], 2);
    const std::vector<json> submits = sim.Submits();
    ASSERT_EQ(submits.size(), 3u);
    EXPECT_EQ(submits[0]["pdu"], submits[1]["pdu"]);
    const std::vector<ReceivedPart> parts = DecodedParts(Accepted(sim));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].concatenation, (pdu::Concatenation{0, 2, 1, false}));
    EXPECT_EQ(parts[1].concatenation, (pdu::Concatenation{0, 2, 2, false}));
}

// Each destination has its own count, kept in the registry: a restarted component goes on
// where the last one stopped. A text that fits one message has no header and takes no number.
TEST_F(ConcatenatedOnSim, ReferencesCountOnPerDestinationAcrossRestarts) {
    SimProcess& sim = ReadyDevice({"--no-text-mode"}, Concatenating());
    SendAll({{"+4917012345", Letters(200)}, {"+4930123", Letters(200)}, {"+4917012345", "hi"}});
    SendAll({{"+4917012345", Letters(200)}});
    std::vector<std::pair<std::string, int>> references;
    for (const json& submit : Accepted(sim)) {
        CPduCodec codec;
        ASSERT_EQ(codec.Decode(submit.value("pdu", ""), true), 1);
        if (!codec.header.concatenation) {
            references.emplace_back(codec.address, -1);
        } else if (codec.header.concatenation->sequence == 1) {
            references.emplace_back(codec.address, codec.header.concatenation->reference);
        }
    }
    const std::vector<std::pair<std::string, int>> expected = {
        {"+4917012345", 0}, {"+4930123", 0}, {"+4917012345", -1}, {"+4917012345", 1}};
    EXPECT_EQ(references, expected);
}

// Text mode carries no header: the parts are numbered as a splitting service numbers them.
TEST_F(ConcatenatedOnSim, ADeviceInTextModeGetsNumberedParts) {
    SimProcess& sim = ReadyDevice({}, Concatenating());
    const std::vector<json> sent = SendAll({{"+4917012345", Letters(400)}});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["status"], 1);
    EXPECT_EQ(sent[0]["parts"], 3);
    std::vector<std::string> texts;
    for (const json& submit : Accepted(sim)) {
        EXPECT_EQ(submit.value("mode", ""), "text");
        texts.push_back(submit.value("text", ""));
    }
    const std::string text = Letters(400);
    const std::vector<std::string> expected = {
        "1/3 " + text.substr(0, 156), "2/3 " + text.substr(156, 156), "3/3 " + text.substr(312)};
    EXPECT_EQ(texts, expected);
}

}  // namespace
}  // namespace revovu::test
