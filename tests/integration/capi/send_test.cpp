// Messages from the C host through the outbox to revovu-sim: the callbacks of one message in
// order, a progress callback that calls the library, each splitting mode as the device
// receives it, resend attempts against a refusing device, the options in the PDU, and deleting
// waiting entries.
#include <numeric>
#include <optional>

#include "c_host_fixture.h"
#include "pdu/pdu_codec.h"
#include "revovu/revovu.h"

namespace revovu::test {
namespace {

// Makes text with a space at each seventh place and letters by position between them: "abcdef
// hijklm opqrst". Each turn adds one character, so the result has exactly `length` characters, and
// a length of 0 gives an empty string.
std::string Words(size_t length) {
    std::string text;
    for (size_t i = 0; text.size() < length; ++i) {
        text += (i % 7 == 6) ? ' ' : static_cast<char>('a' + i % 26);
    }
    return text.substr(0, length);
}

class SendOnSim : public CHostOnSim {
  protected:
    // Runs before each test body, as GoogleTest builds a new fixture for each test. A test that
    // needs messages to stay in the queue sets the value back to 0 before it starts the host.
    SendOnSim() { SetNumber("Outbox Active", 1); }
};

TEST_F(SendOnSim, OneMessageGivesEveryCallbackInOrder) {
    SimProcess& sim = ReadyDevice();
    // Two infos are expected but three are waited for, so the wait lasts its full 5000 ms and a
    // surplus info would still be caught by the exact match below.
    HostRun run =
        RunHost(Join({{"register", "init"},
                      Send("Hello|there"),
                      {"wait", "sent", "1", "10000", "wait", "info", "3", "5000", "exit"}}));
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    EXPECT_EQ(run.Step("register")["bits"], 31);
    const json sent = run.Step("send");
    ASSERT_EQ(sent["rc"], 0);
    const int id = sent["id"];
    EXPECT_GE(id, 1);

    auto queued = run.Events("queued");
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]["id"], id);
    EXPECT_EQ(queued[0]["type"], 1);
    EXPECT_EQ(queued[0]["ws"], "ws1");
    // service|destination|own number|send time|options|text; the text may hold the separator
    const std::string record = queued[0]["record"];
    // The two checks leave out the send time, which lies between them and depends on the clock.
    // The empty third field is the own number. A reader of the record has to stop splitting after
    // the fifth separator, or "Hello|there" would fall apart.
    EXPECT_TRUE(record.starts_with("Sms|+4917012345||")) << record;
    EXPECT_TRUE(record.ends_with("|0|Hello|there")) << record;

    auto outcome = run.Events("sent");
    ASSERT_EQ(outcome.size(), 1u);
    EXPECT_EQ(outcome[0]["id"], id);
    EXPECT_EQ(outcome[0]["type"], 1);
    EXPECT_EQ(outcome[0]["ws"], "ws1");
    EXPECT_EQ(outcome[0]["status"], 1);
    EXPECT_EQ(outcome[0]["parts"], 1);
    // Nothing follows the label because this service has no centre set;
    // TypedNumbersReachTheDeviceWithoutSeparators shows the form with a number.
    EXPECT_EQ(outcome[0]["info"], "SMSC: ");

    std::vector<std::string> infos;
    for (const json& info : run.Events("info")) {
        EXPECT_EQ(info["status"], 1);
        EXPECT_EQ(info["ws"], "ws1");
        infos.push_back(info["text"]);
    }
    // The order of the two infos is left open.
    EXPECT_THAT(infos, ::testing::UnorderedElementsAre(
                           "Message to +4917012345 transmitted to the outbox: Hello|there",
                           "Message to +4917012345 successfully sent: Hello|there"));
    auto progress = run.Events("progress");
    ASSERT_EQ(progress.size(), 1u);
    // The whole object is compared, so a missing, changed or additional field fails the test.
    EXPECT_EQ(progress[0],
              json({{"event", "progress"}, {"id", id}, {"part", 1}, {"parts", 1}, {"sent", 1}}));

    auto accepted = Accepted(sim);
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(accepted[0]["da"], "+4917012345");
    EXPECT_EQ(accepted[0]["decoded"], "Hello|there");
}

// The progress callback asks for the ports and a port's character set while the message is
// being sent: it runs with no lock of the library held, its progress comes before the outcome,
// and the host can stop.
TEST_F(SendOnSim, AProgressCallbackMayCallTheLibrary) {
    SimProcess& sim = ReadyDevice();
    HostRun run = RunHost(Join({{"register", "reenter", "1", "init"},
                                Send("Hello"),
                                {"wait", "sent", "1", "10000", "exit"}}),
                          std::chrono::seconds(30));
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    EXPECT_EQ(run.Step("exit")["rc"], 0);
    auto reentry = run.Events("reentry");
    // "Hello" is one part and so has one progress call, hence one reentry event. A message of more
    // parts would need another count here.
    ASSERT_EQ(reentry.size(), 1u) << run.output();
    EXPECT_EQ(reentry[0]["from"], "progress");
    EXPECT_EQ(reentry[0]["ports"], 0);
    // The list of names ends each port with a separator, so a single port is followed by "|" too.
    EXPECT_EQ(reentry[0]["names"], sim.port() + "|");
    EXPECT_EQ(reentry[0]["charset_rc"], 0);
    EXPECT_NE(reentry[0]["charset"], "");
    // Events() picks out one kind of event and cannot show how two kinds interleave, so the order
    // is taken from all output lines. Lines without an "event" field, such as step results, yield
    // "" and are skipped.
    std::vector<std::string> order;
    for (const json& line : run.lines()) {
        const std::string event = line.value("event", "");
        if (event == "progress" || event == "sent") {
            order.push_back(event);
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"progress", "sent"}));
    EXPECT_EQ(run.Events("sent")[0]["status"], 1);
}

TEST_F(SendOnSim, LongTextInfoIsCutAfterAHundredCharacters) {
    ReadyDevice();
    // 150 characters fit into one part, so the info text is cut for its own limit and not because
    // of splitting. The cut at 100 falls inside a word: place 97 is a space, and "uv" is the last
    // thing before " ...".
    const std::string text = Words(150);
    HostRun run =
        RunHost(Join({{"register", "init"},
                      Send(text),
                      {"wait", "sent", "1", "10000", "wait", "info", "2", "5000", "exit"}}));
    bool found = false;
    for (const json& info : run.Events("info")) {
        if (info["text"] ==
            "Message to +4917012345 successfully sent: " + text.substr(0, 100) + " ...") {
            found = true;
        }
    }
    EXPECT_TRUE(found) << run.output();
}

// The cases fill these fields by position, and three neighbouring bools look alike there: keep the
// order when adding a field. The number of `parts` is also the part count expected in the sent and
// progress events.
struct SplitCase {
    const char* name;
    bool optimize, enumerate, nbs;
    std::string addBefore;
    std::string text;
    std::vector<std::string> parts;  // as the device receives them
};

TEST_F(SendOnSim, EachSplittingModeAsTheDeviceReceivesIt) {
    // Plain splitting cuts at 160: 322 characters give 160, 160 and 2. Enumeration spends four
    // characters of each part on "1/3 ", so 156 remain: 320 characters, which would fill exactly
    // two plain parts, become 156, 156 and 8.
    const std::string x320(320, 'x');
    // The header in front of each part takes 22 characters, the carriage return included, which
    // leaves 138 of 160. The 161 characters are thus split into 138 and 23.
    const std::string nbs161(161, 'n');
    // In "optimized" a cut at 160 would separate "bc" from the d's. The cut moves back to the
    // space at place 157, which is dropped, so the parts have 157 and 12 characters. In
    // "add_before_each_part" the six characters of "ACME: " count towards each part: 154 of the
    // 200 go into the first and 46 into the second.
    const SplitCase cases[] = {
        {"plain",
         false,
         false,
         false,
         "",
         x320 + "yz",
         {x320.substr(0, 160), x320.substr(160), "yz"}},
        {"enumerated",
         false,
         true,
         false,
         "",
         x320,
         {"1/3 " + x320.substr(0, 156), "2/3 " + x320.substr(156, 156), "3/3 " + x320.substr(312)}},
        {"optimized",
         true,
         false,
         false,
         "",
         std::string(157, 'a') + " bc" + std::string(10, 'd'),
         {std::string(157, 'a'), "bc" + std::string(10, 'd')}},
        {"nbs",
         false,
         false,
         true,
         "",
         nbs161,
         {"//SCKL15CC15CC010201 \r" + nbs161.substr(0, 138),
          "//SCKL15CC15CC010202 \r" + nbs161.substr(138)}},
        {"add_before_each_part",
         false,
         false,
         false,
         "ACME: ",
         std::string(200, 'q'),
         {"ACME: " + std::string(154, 'q'), "ACME: " + std::string(46, 'q')}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Profile profile;
        // A service name for each case keeps the settings of one turn out of the next. Send() must
        // be given the same name, as it selects the profile.
        profile.name = std::string("S") + c.name;
        profile.splitting = true;
        profile.optimize = c.optimize;
        profile.enumerate = c.enumerate;
        profile.nbs = c.nbs;
        profile.addBefore = c.addBefore;
        SimProcess& sim = ReadyDevice({}, profile);
        HostRun run = RunHost(Join({{"register", "init"},
                                    Send(c.text, "0", "now", profile.name),
                                    {"wait", "sent", "1", "20000", "exit"}}));
        ASSERT_EQ(run.Events("sent").size(), 1u) << run.output();
        const json outcome = run.Events("sent")[0];
        EXPECT_EQ(outcome["status"], 1);
        EXPECT_EQ(outcome["parts"], static_cast<int>(c.parts.size()));
        std::vector<std::string> received;
        for (const json& submit : Accepted(sim)) {
            received.push_back(submit["text"]);
        }
        // Comparing the vectors checks the number and the order of the parts as well as their
        // text.
        EXPECT_EQ(received, c.parts);
        std::vector<int> progressParts;
        for (const json& p : run.Events("progress")) {
            EXPECT_EQ(p["parts"], static_cast<int>(c.parts.size()));
            progressParts.push_back(p["part"]);
        }
        std::vector<int> expected(c.parts.size());
        // Expects 1, 2, ... up to the part count: one progress call for each part, in sending
        // order, since no submit is refused here.
        std::iota(expected.begin(), expected.end(), 1);
        EXPECT_EQ(progressParts, expected);
        // Everything read from `sim` comes before this line; the next turn starts its own device.
        ForgetDevices();
    }
}

// `failSubmits` counts refusals across the whole message, not for each part, while
// `resendAttempts` is what is allowed beyond the first try. `submits` includes the refused ones.
struct ResendCase {
    const char* name;
    int failSubmits;
    uint32_t resendAttempts;
    size_t textLength;
    int status;
    size_t submits;
    int tries;  // the sent callback's resend attempts: the tries of the last part
};

TEST_F(SendOnSim, ResendAttemptsAgainstARefusingDevice) {
    // Refused twice with three resends allowed: the third submit is taken, status 1. Refused
    // without end with two resends: 1 + 2 = 3 submits, status 2. In the last case 200 characters
    // make two parts; the one refusal brings the submits to three, the last part needs one try,
    // and the expected status is 2.
    const ResendCase cases[] = {
        {"refused_twice_then_taken", 2, 3, 5, 1, 3, 3},
        {"refused_always", 1000, 2, 5, 2, 3, 3},
        {"no_resend_refused_once", 1, 0, 5, 2, 1, 1},
        {"first_of_two_parts_refused_once", 1, 1, 200, 2, 3, 1},
    };
    for (const ResendCase& c : cases) {
        SCOPED_TRACE(c.name);
        Profile profile;
        profile.name = std::string("R") + c.name;
        profile.splitting = true;
        profile.resendAttempts = c.resendAttempts;
        SimProcess& sim = ReadyDevice(
            {"--fail-submits", std::to_string(c.failSubmits), "--fail-code", "321"}, profile);
        HostRun run =
            RunHost(Join({{"register", "init"},
                          Send(std::string(c.textLength, 'r'), "0", "now", profile.name),
                          {"wait", "sent", "1", "20000", "wait", "info", "2", "5000", "exit"}}));
        ASSERT_EQ(run.Events("sent").size(), 1u) << run.output();
        const json outcome = run.Events("sent")[0];
        EXPECT_EQ(outcome["status"], c.status);
        EXPECT_EQ(outcome["resends"], c.tries);
        // Submits() holds refused submits too: "refused_always" expects three of them although the
        // device takes none.
        EXPECT_EQ(sim.Submits().size(), c.submits);
        if (c.status == 2) {
            EXPECT_EQ(outcome["result"], 321);  // the device's "+CMS ERROR:" number
            bool reported = false;
            for (const json& info : run.Events("info")) {
                // The beginning alone is compared, which leaves the wording after the colon open.
                reported |= std::string(info["text"])
                                .starts_with("Error while sending a message to +4917012345: ");
            }
            EXPECT_TRUE(reported) << run.output();
        }
        size_t refusedTries = 0;
        for (const json& p : run.Events("progress")) {
            refusedTries += p["sent"] == 0 ? 1 : 0;
        }
        // Progress is reported for each try and not just for each part, with "sent" 0 when the
        // device refused it. The refusals cannot outnumber the submits: min(1000, 3) is 3 for
        // "refused_always", min(2, 3) is 2 for "refused_twice_then_taken".
        EXPECT_EQ(refusedTries, std::min<size_t>(c.failSubmits, c.submits));
        ForgetDevices();
    }
}

// Flash and 8-bit data are encoded; the delivery-notification bit only chooses the add-before
// text, so it never shows in the PDU.
TEST_F(SendOnSim, OptionsReachThePdu) {
    struct OptionCase {
        const char* name;
        std::string options;
        uint32_t serviceDefault;
        std::string text;
        bool flash, eightBit;
    };
    // Option 4 asks for flash and 8 for 8-bit data given as hex digits. The service default
    // applies when the message's options are 0. Other options replace it and are not merged with
    // it: 8 over a default of 4 gives 8-bit data without flash, where a merged 12 would set both.
    const OptionCase cases[] = {
        {"plain", "0", 0, "Hi", false, false},
        {"flash", "4", 0, "Hi", true, false},
        {"hex", "8", 0, "48656C6C6F", false, true},
        {"service_default_when_none", "0", 4, "Hi", true, false},
        {"given_options_win", "8", 4, "48656C6C6F", false, true},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Profile profile;
        profile.name = std::string("O") + c.name;
        profile.splitting = true;
        profile.defaultOptions = c.serviceDefault;
        // Without text mode the device is handed PDUs, which the codec below needs to look at the
        // coding and the first octet.
        SimProcess& sim = ReadyDevice({"--no-text-mode"}, profile);
        HostRun run = RunHost(Join({{"register", "init"},
                                    Send(c.text, c.options, "now", profile.name),
                                    {"wait", "sent", "1", "10000", "exit"}}));
        auto accepted = Accepted(sim);
        ASSERT_EQ(accepted.size(), 1u) << run.output();
        CPduCodec codec;
        ASSERT_EQ(codec.Decode(accepted[0]["pdu"].get<std::string>(), true), 1);
        EXPECT_EQ(codec.address, "+4917012345");
        // This holds for the hex case too, because the codec gives 8-bit data back as hex digits:
        // the ten digits sent stand for five bytes and return as the same ten digits.
        EXPECT_EQ(codec.text, c.text);
        EXPECT_EQ(codec.eightBit != 0, c.eightBit);
        // Bit 0x10 says that the two lowest bits carry a message class, and class 0 is flash. The
        // mask leaves out the alphabet bits, so 8-bit data without a class does not pass for
        // flash.
        EXPECT_EQ((codec.dataCoding & 0x13) == 0x10, c.flash) << codec.dataCoding;
        EXPECT_EQ(codec.firstOctet & 0x20, 0) << "no status report is asked for";
        ForgetDevices();
    }
}

// A service's centre and a destination as a person types them reach the device without their
// separators: the centre through AT+CSCA in text mode and in front of the PDU in PDU mode. A
// destination that is no number even then is refused at once.
TEST_F(SendOnSim, TypedNumbersReachTheDeviceWithoutSeparators) {
    struct ModeCase {
        const char* name;
        std::vector<std::string> simArgs;
    };
    for (const ModeCase& c : {ModeCase{"text", {}}, ModeCase{"pdu", {"--no-text-mode"}}}) {
        SCOPED_TRACE(c.name);
        Profile profile;
        profile.name = "Typed";
        // Plus sign and digits must survive and the rest must go: "+491722270333".
        profile.smsc = "+49 (172) 227-0333";
        SimProcess& sim = ReadyDevice(c.simArgs, profile);
        // The second destination keeps a letter once its separators are gone, so its send returns
        // 2 and it is never queued. That is why a single sent event is waited for and expected.
        HostRun run = RunHost(Join({{"register", "init"},
                                    Send("Hi", "0", "now", "", "ws1", "0", "+49 170 123-45"),
                                    Send("Hi", "0", "now", "", "ws1", "0", "+49 170 12x"),
                                    {"wait", "sent", "1", "10000", "exit"}}));
        ASSERT_EQ(run.Step("send", 0)["rc"], 0) << run.output();
        EXPECT_EQ(run.Step("send", 1)["rc"], 2);
        auto outcome = run.Events("sent");
        ASSERT_EQ(outcome.size(), 1u) << run.output();
        EXPECT_EQ(outcome[0]["status"], 1);
        EXPECT_EQ(outcome[0]["info"], "SMSC: +491722270333");
        auto accepted = Accepted(sim);
        ASSERT_EQ(accepted.size(), 1u) << run.output();
        if (accepted[0]["mode"] == "pdu") {
            const std::string pdu = accepted[0]["pdu"];
            // A PDU holds the digits of a number in swapped pairs: 49 17 22 27 03 33 becomes 94 71
            // 22 72 30 33. Before them stand the length, seven octets, and the type of an
            // international number.
            EXPECT_TRUE(pdu.starts_with("0791947122723033")) << pdu;
            CPduCodec codec;
            ASSERT_EQ(codec.Decode(pdu, true), 1);
            EXPECT_EQ(codec.address, "+4917012345");
        } else {
            EXPECT_EQ(accepted[0]["da"], "+4917012345");
            // In text mode the centre is no part of the submit, so it has to be looked for among
            // the commands the device received.
            const auto commands = sim.Commands();
            EXPECT_NE(std::find(commands.begin(), commands.end(), "AT+CSCA=\"+491722270333\""),
                      commands.end());
        }
        ForgetDevices();
    }
}

TEST_F(SendOnSim, SendTimesInThePastOrInvalidGoAtOnceAndLaterOnesWait) {
    SimProcess& sim = ReadyDevice();
    // The "sleep" after the two outcomes gives "later" a chance to go out wrongly before the
    // waiting messages are counted.
    HostRun run = RunHost(
        Join({{"register", "init"},
              Send("past", "0", "past"),
              Send("invalid", "0", "invalid"),
              Send("later", "0", "+3600"),
              {"wait", "sent", "2", "10000", "sleep", "300", "spooler-status", "2", "exit"}}));
    std::vector<std::string> texts;
    for (const json& submit : Accepted(sim)) {
        texts.push_back(submit["text"]);
    }
    EXPECT_THAT(texts, ::testing::UnorderedElementsAre("past", "invalid"));
    EXPECT_EQ(run.Step("spooler-status")["count"], 1) << run.output();
}

TEST_F(SendOnSim, IdentifiersGivenAndHandedOut) {
    ReadyDevice();
    // The value is the last identifier handed out, so the next message takes 42. It is kept in the
    // registry and therefore carries over from the first RunHost() to the second.
    SetNumber("Outbox Index", 41);
    // Overrides the constructor's setting: the test is about identifiers alone, and the messages
    // need not be sent.
    SetNumber("Outbox Active", 0);
    HostRun run = RunHost(Join({{"init"}, Send("a", "0", "now", "", "", "7"), {"exit"}}));
    EXPECT_EQ(run.Step("send")["id"], 7);
    EXPECT_EQ(Number("Outbox Index"), 41u);  // a given identifier takes none

    run = RunHost(Join({{"init"}, Send("b"), {"exit"}}));
    EXPECT_EQ(run.Step("send")["id"], 42);
    EXPECT_EQ(Number("Outbox Index"), 42u);
}

TEST_F(SendOnSim, DeleteWaitingEntriesByIdentifierAndWorkstation) {
    ReadyDevice();
    // The messages are due in an hour, so they are still waiting when deleted. An identifier of -1
    // matches any message, but "delete" still compares the workstation, so "gamma" removes
    // nothing. "idelete" takes no workstation: its first call removes 12 and 13, its second finds
    // nothing.
    HostRun run = RunHost(Join({{"register", "init"},
                                Send("one", "0", "+3600", "", "alpha", "11"),
                                Send("two", "0", "+3600", "", "beta", "12"),
                                Send("three", "0", "+3600", "", "beta", "13"),
                                {"delete", "11", "beta",  // workstation does not match
                                 "delete", "11", "alpha", "delete", "-1", "gamma", "idelete", "-1",
                                 "idelete", "-1", "wait", "deleted", "3", "5000", "exit"}}));
    auto deletes = run.Steps("delete");
    ASSERT_EQ(deletes.size(), 3u) << run.output();
    EXPECT_EQ(deletes[0]["count"], 0);
    EXPECT_EQ(deletes[1]["count"], 1);
    EXPECT_EQ(deletes[2]["count"], 0);
    auto ideletes = run.Steps("idelete");
    EXPECT_EQ(ideletes[0]["count"], 2);
    EXPECT_EQ(ideletes[1]["count"], 0);
    std::vector<int> ids;
    // Both ways of deleting report through the same callback, once for each message removed; calls
    // that matched nothing add no event.
    for (const json& d : run.Events("deleted")) {
        EXPECT_EQ(d["type"], 1);
        ids.push_back(d["id"]);
    }
    EXPECT_THAT(ids, ::testing::UnorderedElementsAre(11, 12, 13));
    EXPECT_EQ(run.Events("sent").size(), 0u);
}

TEST_F(SendOnSim, ASecondStartKeepsTheWaitingEntries) {
    SimProcess& sim = ReadyDevice();
    // "exit" and the second "init" run in the same host process. "soon" is due in two seconds,
    // late enough to be still waiting when the second start counts two messages. "register" ran
    // once, before the first start, so the callback has to outlast the "exit" for the sent event
    // to arrive.
    HostRun run = RunHost(Join({{"register", "init"},
                                Send("soon", "0", "+2"),
                                Send("later", "0", "+3600"),
                                {"exit", "init", "spooler-status", "2", "wait", "sent", "1",
                                 "10000", "spooler-status", "2", "exit"}}));
    ASSERT_EQ(run.Steps("init").size(), 2u);
    EXPECT_EQ(run.Step("spooler-status", 0)["count"], 2) << run.output();
    EXPECT_EQ(run.Step("spooler-status", 1)["count"], 1);
    ASSERT_EQ(run.Events("sent").size(), 1u);
    auto accepted = Accepted(sim);
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(accepted[0]["text"], "soon");
}

// A stop while a long message goes out lets the part on the line finish and sends no more of
// it: the message is reported failed with the parts that went out, and the next start sends
// none of it again. Waiting messages stay for the next start.
TEST_F(SendOnSim, ExitWhileALongMessageIsSentEndsAfterThePartOnTheLine) {
    // The delay slows the device down, so that "exit" comes while most of the message is still
    // unsent.
    SimProcess& sim = ReadyDevice({"--delay", "20"});
    HostRun run = RunHost(Join({{"register", "init"},
                                Send("@repeat:30000:s"),  // 188 parts
                                Send("later", "0", "+3600"),
                                {"wait", "progress", "2", "20000", "exit"},
                                {"init", "spooler-status", "2", "sleep", "500", "exit"}}));
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    ASSERT_EQ(run.Step("wait")["ok"], 1);
    const size_t accepted = Accepted(sim).size();
    // Two progress events were awaited, so at least two parts are in. The upper bound leaves room
    // for parts that go out between the second event and the stop, far below the 188 of the whole
    // message.
    EXPECT_GE(accepted, 2u);
    EXPECT_LE(accepted, 5u) << "the stop waited for the rest of the message";
    ASSERT_EQ(run.Events("sent").size(), 1u) << run.output();
    const json outcome = run.Events("sent")[0];
    EXPECT_EQ(outcome["status"], 2);
    // "parts" tells how many went out, not how many the text needs. The device's count was taken
    // after the second start, so equality also shows that this start sent no further part.
    EXPECT_EQ(outcome["parts"], accepted);
    EXPECT_EQ(run.Step("spooler-status")["count"], 1) << "the waiting message stays";
    EXPECT_EQ(Accepted(sim).size(), accepted) << "the next start sent the message again";
}

// "Max Parts" (255 when missing or 0) bounds the parts of one message at submission.
TEST_F(SendOnSim, ATextNeedingMoreThanMaxPartsIsRefused) {
    ReadyDevice();
    // The missing value has to be tested first: later turns write "Max Parts" and do not remove
    // it. 255 * 160 is 40800 characters, and one more would need a 256th part; with a limit of 2,
    // 320 characters pass and 321 do not.
    const struct {
        std::optional<uint32_t> maxParts;
        size_t mostAccepted;  // characters, 160 a part
    } cases[] = {{std::nullopt, 255 * 160}, {0, 255 * 160}, {2, 2 * 160}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxParts ? std::to_string(*c.maxParts) : "missing");
        if (c.maxParts) {
            SetNumber("Max Parts", *c.maxParts);
        }
        const std::string most = std::to_string(c.mostAccepted);
        const std::string beyond = std::to_string(c.mostAccepted + 1);
        // Both texts are due in an hour, so the limit is tested at submission without sending
        // hundreds of parts.
        HostRun run = RunHost(Join({{"init"},
                                    Send("@repeat:" + most + ":m", "0", "+3600"),
                                    Send("@repeat:" + beyond + ":m", "0", "+3600"),
                                    {"spooler-status", "2", "exit"}}));
        ASSERT_EQ(run.Steps("send").size(), 2u) << run.output();
        EXPECT_EQ(run.Step("send", 0)["rc"], 0);
        EXPECT_EQ(run.Step("send", 1)["rc"], REVOVU_TEXT_TOO_LONG);
        // The refused text leaves nothing in the queue. The count is 1 in each turn, so a message
        // accepted in an earlier turn's host run is not among those counted.
        EXPECT_EQ(run.Step("spooler-status")["count"], 1);
    }
}

}  // namespace
}  // namespace revovu::test
