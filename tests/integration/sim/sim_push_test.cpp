// Incoming messages pushed through the control socket: "+CMT:" indications in text and PDU
// form, stored messages announced with "+CMTI:", and what the device does with bad requests.
#include <gtest/gtest.h>

#include "dialogue.h"
#include "raw_line.h"

namespace revovu::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const std::string kOk = "\r\nOK\r\n";
const std::string kDeliver =
    "0791947101670000040C919471101122320000425010210300800EC8329BFD0699E5EF36689E6E03";

TEST(SimPush, TextModeIndication) {
    SimProcess sim({"--echo", "0"});
    // The line is opened before the push, so the indication arrives while the test is already
    // listening.
    RawLine line(sim.port());
    ASSERT_TRUE(sim.PushCmt("+491701112223", "Hello there", "24/05/01,12:30:00+08"));
    // Waiting for the end of the text, not for a bare line break, matters because the indication
    // itself starts with one and has another after its header.
    EXPECT_EQ(line.ReadUntil("there\r\n", seconds(3)),
              "\r\n+CMT: \"+491701112223\",,\"24/05/01,12:30:00+08\"\r\nHello there\r\n");
}

TEST(SimPush, PduIndication) {
    SimProcess sim({"--echo", "0"});
    RawLine line(sim.port());
    ASSERT_TRUE(sim.PushCmtPdu(kDeliver));
    // The announced length 32 counts octets without the service-centre part: 80 hex digits are 40
    // octets, less the leading 8.
    EXPECT_EQ(line.ReadUntil(kDeliver + "\r\n", seconds(3)),
              "\r\n+CMT: ,32\r\n" + kDeliver + "\r\n");
}

TEST(SimPush, StoredMessageIsAnnouncedAndListed) {
    SimProcess sim({"--echo", "0"});
    RawLine line(sim.port());
    auto index = sim.PushStored("+4930123", "Stored one", "24/05/02,08:00:00-04");
    ASSERT_EQ(index, 1);
    // Reading the announcement here takes it off the line, so the reply to the listing below can
    // be compared exactly.
    EXPECT_EQ(line.ReadUntil(",1\r\n", seconds(3)), "\r\n+CMTI: \"SM\",1\r\n");
    EXPECT_EQ(
        line.Transact("AT+CMGF=1;+CMGL=\"ALL\"\r"),
        "\r\n+CMGL: 1,\"REC UNREAD\",\"+4930123\",,\"24/05/02,08:00:00-04\"\r\nStored one\r\n" +
            kOk);
    EXPECT_EQ(sim.PushStoredPdu(kDeliver), 2);
    // A chosen place, announced or not; a taken place is refused.
    EXPECT_EQ(sim.Control({{"store", {{"pdu", kDeliver}, {"index", 7}}}, {"notify", false}}),
              (nlohmann::json{{"ok", true}, {"index", 7}}));
    EXPECT_EQ(sim.Control({{"store", {{"pdu", kDeliver}, {"index", 7}}}})["ok"], false);
    // Only place 2 is announced. The exact comparison also proves that the push with notify off
    // and the refused push to place 7 stayed silent.
    EXPECT_EQ(line.ReadFor(milliseconds(150)), "\r\n+CMTI: \"SM\",2\r\n");
}

TEST(SimPush, StoredMessageGoesToTheReceiveStore) {
    SimProcess sim({"--echo", "0", "--no-colon-blank"});
    RawLine line(sim.port());
    // The third argument names the store for incoming messages, and the push below has to follow
    // it to ME. The option removes the blank after the colon in the replies and in the indication
    // alike.
    ASSERT_EQ(line.Transact("AT+CPMS=\"SM\",\"SM\",\"ME\"\r"),
              "\r\n+CPMS:0,30,0,30,0,30\r\n" + kOk);
    ASSERT_EQ(sim.PushStoredPdu(kDeliver), 1);
    EXPECT_EQ(line.ReadUntil(",1\r\n", seconds(3)), "\r\n+CMTI:\"ME\",1\r\n");
    EXPECT_EQ(line.Transact("AT+CMGL=4\r"), kOk);  // SM, the read store, is still empty
}

TEST(SimPush, FullStoreRefusesWithoutAnnouncing) {
    SimProcess sim({"--echo", "0", "--store-size", "1"});
    RawLine line(sim.port());
    ASSERT_EQ(sim.PushStoredPdu(kDeliver), 1);
    // The first announcement has to be taken off the line here, or the silence check at the end
    // would see it.
    line.ReadUntil(",1\r\n", seconds(3));
    auto reply = sim.Control({{"store", {{"pdu", kDeliver}}}});
    EXPECT_EQ(reply["ok"], false);
    EXPECT_EQ(reply["error"], "no free place in the message store");
    EXPECT_EQ(line.ReadFor(milliseconds(150)), "");
}

// An indication never lands between the prompt and the end of the message the host types.
TEST(SimPush, IndicationWaitsForTheMessageBody) {
    SimProcess sim({"--echo", "0"});
    RawLine line(sim.port());
    ASSERT_EQ(line.Transact("AT+CMGS=12\r"), "\r\n> ");
    // The push is accepted at once although the line is busy; the indication is held back, not
    // refused.
    ASSERT_TRUE(sim.PushCmt("+1", "late"));
    EXPECT_EQ(line.ReadFor(milliseconds(150)), "");
    // The body is 20 octets, 8 for the service centre and the 12 announced in AT+CMGS. The held
    // indication may follow only after the final OK of the send, and carries the default timestamp
    // because the push gave none.
    line.Write("07919471016700001100039121F30000FF02C834\x1a");
    EXPECT_EQ(line.ReadUntil("late\r\n", seconds(3)),
              "\r\n+CMGS: 0\r\n" + kOk + "\r\n+CMT: \"+1\",,\"" + SimProcess::kDefaultTimestamp +
                  "\"\r\nlate\r\n");
}

TEST(SimPush, BadRequestsAreRefusedAndTheDeviceCarriesOn) {
    SimProcess sim({"--echo", "0"});
    // Each row pairs a request with a part of the error text it must produce, so the wording
    // around that part may change. In the third row the first octet, 09, promises nine octets of
    // service centre while only four follow. The quote and line break in "from" would break out of
    // the quoted field in the indication.
    const std::vector<std::pair<nlohmann::json, std::string>> rows = {
        {{{"dance", true}}, "unknown request"},
        {{{"cmt", {{"pdu", "0791XYZ"}}}}, "\"pdu\""},
        {{{"cmt", {{"pdu", "0991947101"}}}}, "\"pdu\""},
        {{{"cmt", {{"from", "+1\"\r\nOK"}, {"text", "x"}}}}, "\"from\""},
        {{{"cmt", {{"text", 5}}}}, "\"text\""},
        {{{"cmt", {{"colour", "red"}}}}, "unknown field"},
        {{{"store", nlohmann::json::object()}}, "neither"},
        {{{"store", {{"pdu", kDeliver}, {"stat", 9}}}}, "\"stat\""},
    };
    for (const auto& [request, error] : rows) {
        SCOPED_TRACE(request.dump());
        auto reply = sim.Control(request);
        EXPECT_EQ(reply["ok"], false);
        // The default for a missing "error" makes such a reply fail this check and print itself,
        // instead of throwing and ending the loop.
        EXPECT_NE(reply.value("error", "").find(error), std::string::npos) << reply.dump();
    }
    RawLine line(sim.port());
    EXPECT_EQ(line.ReadFor(milliseconds(100)), "");  // nothing was pushed
    EXPECT_EQ(line.Transact("AT\r"), kOk);
}

}  // namespace
}  // namespace revovu::test
