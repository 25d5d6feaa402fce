// The parts of long messages in a device's store reach the C host as one message once all are
// there: out of order, interleaved with another message, with a duplicate, across a restart of
// the component; alone when the rest does not come in time or the store is full; and each part
// alone with "Inbox Join Parts" 0.
#include <array>

#include "c_host_fixture.h"
#include "pdu/pdu_codec.h"

namespace revovu::test {
namespace {

const char* const kSender = "0C91947110112232";       // +491701112223
const char* const kOtherSender = "0B919403214365F7";  // +49301234567

// An SMS-DELIVER with an empty service-centre field: 7-bit text, or 8-bit data given as
// hexadecimal digits, behind a concatenation header.
std::string PartPdu(uint16_t reference, uint8_t total, uint8_t sequence, const std::string& text,
                    const char* sender = kSender, bool eightBit = false) {
    pdu::HeaderElements elements;
    elements.concatenation = pdu::Concatenation{reference, total, sequence, reference > 0xFF};
    const std::string header = pdu::WriteHeaderElements(elements);
    return std::string("0044") + sender + "00" + (eightBit ? "04" : "00") + "42105021030080" +
           CPduCodec::EncodeUserData(text, eightBit, pdu::TextCoding::kDefault7Bit, header);
}

json Stored(const std::string& pdu, int index) {
    return {{"pdu", pdu}, {"index", index}};
}

class JoinPartsOnSim : public CHostOnSim {
  protected:
    SimProcess& DeviceWith(std::vector<json> inbox, std::vector<std::string> args = {}) {
        args.push_back("--no-text-mode");
        SimProcess& sim = StartSim(std::move(args), std::move(inbox));
        ConfigurePort(sim.port());
        return sim;
    }
    static std::vector<std::string> Deleted(const SimProcess& sim) {
        std::vector<std::string> deleted;
        for (const std::string& command : sim.Commands()) {
            if (command.starts_with("AT+CMGD=")) {
                deleted.push_back(command.substr(8));
            }
        }
        return deleted;
    }
    // The received callbacks as "text|info".
    static std::vector<std::string> Received(const HostRun& run) {
        std::vector<std::string> received;
        for (const json& event : run.Events("received")) {
            received.push_back(event["text"].get<std::string>() + "|" +
                               event["info"].get<std::string>());
        }
        return received;
    }
    static HostRun PollOnce() { return RunHost({"register", "init", "poll", "exit"}); }
};

using Texts = std::vector<std::string>;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

TEST_F(JoinPartsOnSim, PartsOutOfOrderReachTheHostOnceAsOneMessage) {
    struct Case {
        const char* name;
        uint16_t reference;
        bool eightBit;
        std::array<const char*, 3> parts;
        std::string received;
    };
    const Case cases[] = {
        {"8-bit reference",
         5,
         false,
         {"Hello ", "out ", "there."},
         "Hello out there.| SMSC:; Parts:3;"},
        {"16-bit reference",
         0x1234,
         false,
         {"Hello ", "out ", "there."},
         "Hello out there.| SMSC:; Parts:3;"},
        {"8-bit data", 5, true, {"CAFE", "BABE", "F00D"}, "CAFEBABEF00D|8bit; SMSC:; Parts:3;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto part = [&](uint8_t sequence) {
            return PartPdu(c.reference, 3, sequence, c.parts[sequence - 1], kSender, c.eightBit);
        };
        SimProcess& sim = DeviceWith({Stored(part(3), 1), Stored(part(1), 2), Stored(part(2), 3)});
        HostRun run = PollOnce();
        ASSERT_EQ(run.exitCode(), 0) << run.output();
        EXPECT_THAT(Received(run), ElementsAre(c.received));
        EXPECT_EQ(run.Step("poll")["deleted"], 3);
        EXPECT_THAT(Deleted(sim), UnorderedElementsAre("1", "2", "3"));
        ForgetDevices();
    }
}

TEST_F(JoinPartsOnSim, InterleavedMessagesAndADuplicateStayApartAndComeOnce) {
    SimProcess& sim =
        DeviceWith({Stored(PartPdu(5, 2, 1, "first "), 1), Stored(PartPdu(6, 2, 1, "second "), 2),
                    Stored(PartPdu(5, 2, 2, "one"), 3), Stored(PartPdu(6, 2, 2, "one"), 4),
                    Stored(PartPdu(5, 2, 2, "one"), 5),
                    Stored(PartPdu(5, 2, 1, "other sender", kOtherSender), 6)});
    HostRun run = PollOnce();
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    EXPECT_THAT(Received(run),
                ElementsAre("first one| SMSC:; Parts:2;", "second one| SMSC:; Parts:2;"));
    EXPECT_THAT(Deleted(sim), UnorderedElementsAre("1", "2", "3", "4", "5"))
        << "the other sender's part waits";
}

// The device store is the buffer: a component stopped while parts are missing finds them there
// at its next start, and nothing reached the host before.
TEST_F(JoinPartsOnSim, ARestartBetweenPartsLosesNothing) {
    SimProcess& sim =
        DeviceWith({Stored(PartPdu(9, 3, 3, "C"), 1), Stored(PartPdu(9, 3, 1, "A"), 2)});
    HostRun before = PollOnce();
    ASSERT_EQ(before.exitCode(), 0) << before.output();
    EXPECT_TRUE(Received(before).empty());
    EXPECT_TRUE(Deleted(sim).empty());

    ASSERT_TRUE(sim.Control({{"store", {{"pdu", PartPdu(9, 3, 2, "B")}}}, {"notify", false}})
                    .value("ok", false));
    HostRun after = PollOnce();
    ASSERT_EQ(after.exitCode(), 0) << after.output();
    EXPECT_THAT(Received(after), ElementsAre("ABC| SMSC:; Parts:3;"));
    EXPECT_EQ(Deleted(sim).size(), 3u);
}

TEST_F(JoinPartsOnSim, APartWhoseSiblingsDoNotComeInTimeGoesAlone) {
    SetNumber("Join Timeout", 1);
    SimProcess& sim = DeviceWith({Stored(PartPdu(5, 3, 2, "middle"), 1)});
    HostRun run = RunHost({"register", "init", "poll", "sleep", "1100", "poll", "exit"});
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    EXPECT_EQ(run.Step("poll", 0)["deleted"], 0) << "not yet out of time";
    EXPECT_THAT(Received(run), ElementsAre("middle| SMSC:; Part:2 of 3;"));
    EXPECT_EQ(run.Step("poll", 1)["deleted"], 1);
    EXPECT_THAT(Deleted(sim), ElementsAre("1"));
}

// A store with no free place cannot receive the missing parts: they go alone at once.
TEST_F(JoinPartsOnSim, AStoreFullOfWaitingPartsMakesRoom) {
    SimProcess& sim =
        DeviceWith({Stored(PartPdu(5, 3, 1, "one "), 0), Stored(PartPdu(5, 3, 2, "two"), 1)},
                   {"--store-size", "2", "--first-index", "0"});
    HostRun run = PollOnce();
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    EXPECT_THAT(Received(run),
                ElementsAre("one | SMSC:; Part:1 of 3;", "two| SMSC:; Part:2 of 3;"));
    EXPECT_THAT(Deleted(sim), ElementsAre("0", "1"));
}

TEST_F(JoinPartsOnSim, WithJoiningOffEveryPartGoesAloneAsBefore) {
    SetNumber("Inbox Join Parts", 0);
    SimProcess& sim =
        DeviceWith({Stored(PartPdu(5, 3, 3, "C"), 1), Stored(PartPdu(5, 3, 1, "A"), 2),
                    Stored(PartPdu(5, 3, 2, "B"), 3)});
    HostRun run = PollOnce();
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    EXPECT_THAT(Received(run), ElementsAre("C| SMSC:;", "A| SMSC:;", "B| SMSC:;"));
    EXPECT_THAT(Deleted(sim), ElementsAre("1", "2", "3"));
}

}  // namespace
}  // namespace revovu::test
