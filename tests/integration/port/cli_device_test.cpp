// The revovu device command, as built, against revovu-sim: what it prints, what reaches the
// device, and its exit status for success (0), a failed operation (1) and bad usage (2).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "pdu/pdu_codec.h"
#include "platform/registry.h"
#include "platform/serial_line.h"
#include "platform/timing.h"
#include "run_program.h"
#include "sim_process.h"
#include "temp_registry.h"

namespace revovu::test {
namespace {

using nlohmann::json;
using Args = std::vector<std::string>;

// Needs REVOVU_BINARY_DIR in the environment, as there is no fallback for an unset variable.
std::string Revovu() {
    return std::string(std::getenv("REVOVU_BINARY_DIR")) + "/tools/cli/revovu";
}

// Counts newlines, so a last line without one is not counted: "a\nb" gives 1. A message expected
// to be one line must therefore also end its line.
size_t Lines(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Runs the built program against a simulator that belongs to one test alone. Derived fixtures
// choose the simulator's arguments and its stored messages through the constructor. What the
// device has seen, stored or unlocked lasts for the whole test, across several runs of the
// program.
class DeviceCommand : public ::testing::Test {
  protected:
    explicit DeviceCommand(std::vector<std::string> simArgs = {}, std::vector<json> inbox = {})
        : sim_(std::move(simArgs), std::move(inbox)) {
        // The tests start the program many times, so the waits meant for real devices are set to
        // zero.
        registry_.SetTiming("DTR Settle", 0);
        registry_.SetTiming("Disconnect Settle", 0);
        registry_.SetTiming("Prompt Delay", 0);
        registry_.SetTiming("Send Settle", 0);
    }

    ProgramResult Run(const Args& args) {
        // The port stands before the subcommand, so args begins with the subcommand's name.
        Args argv = {Revovu(), "device", "--port", sim_.port()};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv, std::chrono::seconds(30));
    }
    // Runs with stdin taken from a file holding input.
    ProgramResult RunWithInput(const std::string& input, const Args& args) {
        std::string file = registry_.dir() + "/stdin";
        std::ofstream(file) << input;
        // The shell keeps the file name in f and shifts it away, which leaves the program and its
        // arguments in "$@". exec then replaces the shell, so the exit status is the program's
        // own.
        Args argv = {"/bin/sh", "-c",     "f=$1; shift; exec \"$@\" < \"$f\"",
                     "sh",      file,     Revovu(),
                     "device",  "--port", sim_.port()};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv, std::chrono::seconds(30));
    }
    // Looks at what the simulator has received since it started, so the answer covers all runs of
    // the test so far and not only the last.
    bool SentAny(const std::string& prefix) const {
        for (const std::string& command : sim_.Commands()) {
            if (command.starts_with(prefix)) {
                return true;
            }
        }
        return false;
    }

    // Declared before sim_, so the registry is there before the simulator starts and is removed
    // after it has gone.
    TempRegistry registry_;
    SimProcess sim_;
};

TEST_F(DeviceCommand, InfoNamesTheDevice) {
    ProgramResult result = Run({"info", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    json info = json::parse(result.output);
    EXPECT_EQ(info["manufacturer"], "Revovu");
    EXPECT_EQ(info["model"], "RS-100");
    EXPECT_EQ(info["revision"], "1.0.0");
    EXPECT_EQ(info["imei"], "490154203237518");
    EXPECT_EQ(info["imsi"], "001010123456789");
    EXPECT_EQ(info["operator"], "Revovu Net");
    EXPECT_EQ(info["signal"], 21);
    EXPECT_EQ(info["service_centre"], "+491710760000");
    EXPECT_EQ(info["pin_state"], "READY");
    EXPECT_TRUE(info["message_format"] == "pdu" || info["message_format"] == "text");
    EXPECT_EQ(info["character_set"], "GSM");

    result = Run({"info"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // The four lines are matched as one piece, which also fixes their order and the width of the
    // labels.
    EXPECT_NE(result.output.find("model:          RS-100\n"
                                 "revision:       1.0.0\n"
                                 "IMEI:           490154203237518\n"
                                 "IMSI:           001010123456789\n"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("PIN state:      READY\n"), std::string::npos);
}

TEST_F(DeviceCommand, SendsInEachMode) {
    struct Case {
        Args flags;
        const char* text;  // text mode passes it in the device's set: plain ASCII here
        const char* mode;
        bool flash;
    };
    // The first case has no flag and shows that send uses PDU mode by default.
    const Case cases[] = {{{}, "Grüße €", "pdu", false},
                          {{"--pdu"}, "Grüße €", "pdu", false},
                          {{"--flash"}, "Grüße €", "pdu", true},
                          {{"--text-mode"}, "Hello, world", "text", false}};
    for (const Case& c : cases) {
        // The blank and the dash are there to be dropped: the number must arrive as +4917012345.
        Args args = {"send", "--to", "+49 170-12345", "--text", c.text};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        ProgramResult result = Run(args);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(Lines(result.output), 1u);
        EXPECT_NE(result.output.find("sent to +4917012345, reference "), std::string::npos);
        // The simulator keeps the submits of the earlier cases too, so the last one is the one
        // this run made.
        json submit = sim_.Submits().back();
        ASSERT_EQ(submit["mode"], c.mode) << c.text;
        // A text mode submit is compared as the device received it. There is no PDU to decode, so
        // the rest of the loop does not apply.
        if (submit["mode"] == "text") {
            EXPECT_EQ(submit["decoded"], c.text);
            EXPECT_EQ(submit["da"], "+4917012345");
            continue;
        }
        CPduCodec codec;
        // The PDU is read back with the project's own codec. The text expected below ends in two
        // blanks: the one that was typed and the one that takes the place of the euro sign.
        ASSERT_EQ(codec.Decode(submit["pdu"].get<std::string>(), true), 1);
        EXPECT_EQ(codec.address, "+4917012345");
        // The euro sign has no place in the GSM default alphabet's basic table.
        EXPECT_EQ(codec.text,
                  "Gr\u00FC\u00DF"
                  "e  ");
        // Bit 4 of the data coding says that a class is given, and the two lowest bits hold it.
        // 0x10 is thus class 0, while 0x00 has no class and 0x11 is class 1, and neither of those
        // passes for a flash.
        EXPECT_EQ((codec.dataCoding & 0x13) == 0x10, c.flash) << "class 0 for a flash";
    }
}

class FailingSubmits : public DeviceCommand {
  protected:
    FailingSubmits() : DeviceCommand({"--fail-submits", "1", "--fail-code", "38"}) {}
};

// The code given to the simulator, 38, must come through to the user unchanged. The whole output
// is compared, so nothing else may be printed.
TEST_F(FailingSubmits, ARefusedMessageNamesTheError) {
    ProgramResult result = Run({"send", "--to", "123", "--text", "x"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output,
              "revovu: the message was not sent: refused by the device: +CMS ERROR: 38\n");
}

// "Hallo äöü" from +4930111 as a DELIVER PDU (the sim lists it in PDU mode only), and a text
// in text form (listed in text mode only).
const char* kHalloPdu = "0791947101670000040791940311F100004250102103008009C8309BFD06EDF97E";

// Holds one message for each mode. Since a listing shows only the one that fits its mode, a count
// of 1 and the sender tell which mode the program used.
class StoredMessages : public DeviceCommand {
  protected:
    StoredMessages()
        : DeviceCommand({}, {{{"pdu", kHalloPdu}}, {{"from", "+4930222"}, {"text", "Second"}}}) {}
};

TEST_F(StoredMessages, ListInEachModeAndDelete) {
    ProgramResult result = Run({"list", "--json", "--pdu"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    json list = json::parse(result.output);
    ASSERT_EQ(list.size(), 1u) << list;
    EXPECT_EQ(list[0]["from"], "+4930111");
    EXPECT_EQ(list[0]["text"], "Hallo äöü");
    EXPECT_EQ(list[0]["time"], "2024-05-01T12:30:00+02:00");
    EXPECT_EQ(list[0]["service_centre"], "+491710760000");
    // The index is taken from the listing, because delete wants the device's own number for the
    // message and not its position in the list.
    int pduIndex = list[0]["index"];

    // Without a flag the listing uses text mode, unlike send, whose default is PDU mode.
    result = Run({"list", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    list = json::parse(result.output);
    ASSERT_EQ(list.size(), 1u) << list;
    EXPECT_EQ(list[0]["from"], "+4930222");
    EXPECT_EQ(list[0]["text"], "Second");

    result = Run({"delete", std::to_string(pduIndex)});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // Both modes are listed again, to show that the delete removed the one message and left the
    // other.
    EXPECT_EQ(Run({"list", "--pdu"}).output, "no messages\n");
    EXPECT_NE(Run({"list", "--text-mode"}).output.find("Second"), std::string::npos);
}

TEST_F(DeviceCommand, PhonebookWriteListDelete) {
    // Without --index the entry goes to a free place, which is 1 in the empty phonebook.
    ProgramResult result = Run({"phonebook", "write", "--number", "+4930123", "--text", "Müller"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, "written to place 1\n");
    // Place 7 leaves a gap after place 1, so a listing that merely counted its entries would show
    // the wrong index.
    result = Run({"phonebook", "write", "--number", "110", "--text", "Police", "--index", "7"});
    ASSERT_EQ(result.exitCode, 0) << result.output;

    result = Run({"phonebook", "list", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    json book = json::parse(result.output);
    EXPECT_EQ(book["storage"], "SM");
    // This is the last place of the storage, not the number of entries, which is 2 here.
    EXPECT_EQ(book["last"], 250);
    EXPECT_EQ(book["entries"], json::parse(R"([{"index": 1, "number": "+4930123", "text": "Müller"},
                                               {"index": 7, "number": "110", "text": "Police"}])"));

    result = Run({"phonebook", "delete", "7"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    result = Run({"phonebook", "list"});
    EXPECT_EQ(result.output, "1  +4930123  Müller\n");
    // An unknown storage is well-formed usage that fails at the device, so the status is 1 and not
    // 2.
    result = Run({"phonebook", "--storage", "XX", "list"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "revovu: the device has no phonebook XX\n");
}

TEST_F(DeviceCommand, BadUsageIsOneLineAndSendsNothingItShouldNot) {
    // Missing and conflicting options stand beside values that must not reach the device. A quote
    // could end a quoted argument early, and in "a\rAT+CPBW=2" the carriage return would end the
    // command and start a second one. The 161 letters are one more than the 160 that fit a single
    // message in the 7-bit alphabet.
    const Args cases[] = {
        {"send", "--text", "x"},
        {"send", "--to", "12;3", "--text", "x"},
        {"send", "--to", "123\r", "--text", "x"},
        {"send", "--to", "123", "--text", std::string(161, 'a')},
        {"send", "--to", "123", "--text", ""},
        {"send", "--to", "123", "--text", "x", "--flash", "--text-mode"},
        {"send", "--to", "123", "--text", "x", "--pdu", "--text-mode"},
        {"phonebook", "write", "--number", "12\"3", "--text", "x"},
        {"phonebook", "write", "--number", "123", "--text", "a\"b"},
        {"phonebook", "write", "--number", "123", "--text", "a\rAT+CPBW=2"},
        {"phonebook", "delete", "-1"},
        {"delete", "one"},
        {"list", "--pdu", "--text-mode"},
        {"reboot"},
        {},
    };
    for (const Args& args : cases) {
        ProgramResult result = Run(args);
        // The last case has no arguments at all, so args[0] may be read only after the check for
        // empty.
        std::string shown = args.empty() ? "(nothing)" : args[0] + " " + args.back();
        EXPECT_EQ(result.exitCode, 2) << shown << ": " << result.output;
        EXPECT_EQ(Lines(result.output), 1u) << shown << ": " << result.output;
    }
    // Checked after the loop, so it covers all the cases: a bad argument must be refused before
    // the command that would carry it is sent.
    EXPECT_FALSE(SentAny("AT+CMGS")) << "nothing was sent";
    EXPECT_FALSE(SentAny("AT+CPBW"));
    // Run puts in a --port of its own, so the case without one has to call the program directly.
    ProgramResult noPort = RunProgram({Revovu(), "device", "info"});
    EXPECT_EQ(noPort.exitCode, 2) << noPort.output;
}

TEST_F(DeviceCommand, AMissingPortIsAFailedOperation) {
    // A name inside the test's own directory, so no real device can happen to have it.
    const std::string line = registry_.dir() + "/no-such-line";
    ProgramResult result = RunProgram({Revovu(), "device", "--port", line, "info"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(Lines(result.output), 1u) << result.output;
    // The path appears twice, once from the command's own message and once from the failed open
    // call, followed by the system's reason.
    EXPECT_NE(result.output.find("cannot open " + line + ": open(" + line +
                                 "): No such file or directory"),
              std::string::npos)
        << result.output;
}

// revovu device scan over a folder of links as udev makes them: each device once, what
// answers AT listed with its maker and model, the rest named with the reason.
class DeviceScan : public DeviceCommand {
  protected:
    // named_ reports a maker and model unlike the defaults, so answers of two devices cannot be
    // mixed up unnoticed. silent_ answers only after 3000 ms, ten times the scan's timeout set
    // below, and so counts as giving no answer.
    DeviceScan()
        : named_({"--manufacturer", "Acme", "--model", "M 1"}),
          held_(std::vector<std::string>{}),
          silent_({"--delay", "3000"}),
          byId_(registry_.dir() + "/by-id") {
        registry_.SetTiming("Scan Answer Timeout", 300);
        std::filesystem::create_directories(byId_);
        // The link names sort as A, B, Held, Silent, which is the order the JSON test expects.
        std::filesystem::create_symlink(sim_.port(), byId_ + "/usb-A");
        std::filesystem::create_symlink(named_.port(), byId_ + "/usb-B");
        std::filesystem::create_symlink(held_.port(), byId_ + "/usb-Held");
        std::filesystem::create_symlink(silent_.port(), byId_ + "/usb-Silent");
        std::ofstream(plain_) << "not a tty";
    }
    // scan looks for ports itself and takes no --port, so this does not go through Run.
    ProgramResult Scan(const Args& args) {
        Args argv = {Revovu(), "device", "scan"};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv, std::chrono::seconds(30));
    }
    // The folder, the first sim once more under its own link, and a plain file.
    Args Everywhere() const {
        // sim_ is reachable in two ways here, through usb-A and by its own path, yet it must be
        // reported once.
        return {"--path", byId_ + "/*", "--path", sim_.port(), "--path", plain_};
    }

    SimProcess named_;
    SimProcess held_;
    SimProcess silent_;
    const std::string byId_;
    const std::string plain_ = registry_.dir() + "/not-a-tty";
};

TEST_F(DeviceScan, ListsWhatAnswersAndSaysWhyTheRestIsLeftOut) {
    // Lives until the end of the test and so keeps the line locked while the program scans.
    // Destroying it earlier would let the held device answer.
    SerialLine holder;
    ASSERT_TRUE(holder.Open(held_.port()));
    ProgramResult result = Scan(Everywhere());
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string& out = result.output;
    EXPECT_NE(out.find(byId_ + "/usb-A  Revovu RS-100  (/dev/pts/"), std::string::npos) << out;
    EXPECT_NE(out.find(byId_ + "/usb-B  Acme M 1  (/dev/pts/"), std::string::npos) << out;
    EXPECT_NE(out.find("revovu: skipped " + byId_ + "/usb-Held: flock(" + byId_ +
                       "/usb-Held, LOCK_EX|LOCK_NB): Resource temporarily unavailable; another "
                       "program holds the line"),
              std::string::npos)
        << out;
    // This line was opened and asked but stayed quiet, so the message does not say "skipped" as it
    // does for lines that could not be used.
    EXPECT_NE(out.find("revovu: " + byId_ + "/usb-Silent: no answer to AT\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("revovu: skipped " + plain_ + ": ioctl(" + plain_ +
                       ", TCGETS2): Inappropriate ioctl for device\n"),
              std::string::npos)
        << out;
    // The usb-A line shows the resolved /dev/pts name, not this path, so finding the path would
    // mean a second entry for the same device.
    EXPECT_EQ(out.find(sim_.port()), std::string::npos) << "the first sim was listed twice";
    // Two devices that answer, the held one, the silent one and the plain file make five lines.
    EXPECT_EQ(Lines(out), 5u) << out;
    // The exact list also shows that the device was questioned once, although two paths lead to
    // it.
    EXPECT_EQ(sim_.Commands(), (std::vector<std::string>{"AT", "AT+CGMI", "AT+CGMM"}))
        << "nothing but the questions of the scan";
}

TEST_F(DeviceScan, JsonNamesEveryLineLookedAt) {
    ProgramResult result = Scan([&] {
        Args args = Everywhere();
        args.push_back("--json");
        return args;
    }());
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const json lines = json::parse(result.output);
    // Four links and the plain file give five entries, as the second path to the first simulator
    // adds none. The loop below indexes by position and relies on this count.
    ASSERT_EQ(lines.size(), 5u) << lines.dump(2);
    struct Expected {
        std::string port;
        bool answers;
        // Held as JSON so that nullptr can stand for a null maker where nothing answered.
        json manufacturer;
        bool skipped;
    };
    const Expected expected[] = {
        {byId_ + "/usb-A", true, "Revovu", false},      {byId_ + "/usb-B", true, "Acme", false},
        {byId_ + "/usb-Held", true, "Revovu", false},  // nobody holds it this time
        {byId_ + "/usb-Silent", false, nullptr, false}, {plain_, false, nullptr, true},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].port);
        EXPECT_EQ(lines[i]["port"], expected[i].port);
        EXPECT_EQ(lines[i]["answers"], expected[i].answers);
        EXPECT_EQ(lines[i]["manufacturer"], expected[i].manufacturer);
        // skipped holds the reason as a string when a line could not be used. The silent line has
        // no such reason: it does not answer, but it was not skipped either.
        EXPECT_EQ(lines[i]["skipped"].is_string(), expected[i].skipped);
    }
    EXPECT_EQ(lines[1]["model"], "M 1");
    EXPECT_EQ(lines[0]["device"], std::filesystem::canonical(sim_.port()).string());
}

TEST_F(DeviceScan, NothingThatAnswersIsAFailedOperation) {
    // Covers a file that is no serial line, a device that stays quiet and a pattern that matches
    // nothing. Only the last has its own message, which repeats the pattern as it was given.
    const std::pair<Args, std::string> cases[] = {
        {{"--path", plain_}, "revovu: no line answered AT\n"},
        {{"--path", byId_ + "/usb-Silent"}, "revovu: no line answered AT\n"},
        {{"--path", registry_.dir() + "/nothing-*"},
         "revovu: no serial line found in " + registry_.dir() + "/nothing-*\n"},
    };
    for (const auto& [args, last] : cases) {
        SCOPED_TRACE(args[1]);
        ProgramResult result = Scan(args);
        EXPECT_EQ(result.exitCode, 1);
        // Reasons for single lines may come before the summary, so only the end of the output is
        // compared.
        EXPECT_TRUE(result.output.ends_with(last)) << result.output;
    }
}

class LockedSim : public DeviceCommand {
  protected:
    LockedSim() : DeviceCommand({"--pin", "4711"}) {
        // A command without a final result waits for the whole timeout, so a short one keeps these
        // tests quick.
        registry_.SetTiming("Command Timeout", 500);  // "+CME ERROR: 11" is no final result
        logPath_ = registry_.dir() + "/com.log";
        // A configured port brings its COM log.
        reg::Key::Create(reg::Root::LocalMachine, std::string(kComponentKey) + "\\" + sim_.port())
            ->WriteString("COM Log-File", logPath_);
    }
    // A log that does not exist reads as an empty string, so a test that looks for something
    // absent must first show that the log was written.
    std::string ComLog() const {
        std::ifstream in(logPath_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string logPath_;
};

// A locked SIM does not give its IMSI; the device still gives its own identity.
TEST_F(LockedSim, InfoShowsWhatTheDeviceAnswers) {
    ProgramResult result = Run({"info", "--json"});
    // The missing IMSI does not make the command fail: it exits with 0 and gives null in JSON and
    // "unknown" in the plain listing.
    ASSERT_EQ(result.exitCode, 0) << result.output;
    json info = json::parse(result.output);
    EXPECT_EQ(info["imei"], "490154203237518");
    EXPECT_TRUE(info["imsi"].is_null()) << info.dump();
    EXPECT_EQ(info["pin_state"], "SIM PIN");
    result = Run({"info"});
    EXPECT_NE(result.output.find("IMSI:           unknown\n"), std::string::npos) << result.output;
}

TEST_F(LockedSim, EnterPinFromStdin) {
    ProgramResult result = Run({"pin-state"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "SIM PIN\n");

    // The locked SIM makes listing a failed operation, and the single line of output has to name
    // the command that helps.
    result = Run({"list"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(Lines(result.output), 1u) << result.output;
    EXPECT_NE(result.output.find("enter-pin"), std::string::npos) << result.output;

    struct Case {
        std::string input;
        int exitCode;
        const char* output;
    };
    // The order matters, since all cases share one simulator. The first three are refused by the
    // program itself and exit with 2. 1111 reaches the device and is refused, 4711 unlocks it, and
    // the same input again finds no PIN wanted and sends none.
    const Case cases[] = {
        {"", 2, "revovu: no PIN was given\n"},
        {"12ab\n", 2, "revovu: a PIN is 4 to 8 digits\n"},
        {"123\n", 2, "revovu: a PIN is 4 to 8 digits\n"},
        {"1111\n", 1, "revovu: the device refused the PIN\n"},
        {"4711\n", 0, "PIN accepted\n"},
        {"4711\n", 0, "the SIM needs no PIN\n"},
    };
    for (const Case& c : cases) {
        result = RunWithInput(c.input, {"enter-pin"});
        EXPECT_EQ(result.exitCode, c.exitCode) << c.input;
        EXPECT_EQ(result.output, c.output) << c.input;
    }
    EXPECT_EQ(Run({"pin-state"}).output, "READY\n");
    // Only the two 4-digit PINs reached the device; neither shows in the log.
    std::vector<std::string> pins;
    for (const std::string& command : sim_.Commands()) {
        if (command.starts_with("AT+CPIN=")) {
            pins.push_back(command);
        }
    }
    EXPECT_EQ(pins, (std::vector<std::string>{"AT+CPIN=\"1111\"", "AT+CPIN=\"4711\""}));
    std::string log = ComLog();
    // Shows that the command itself was logged. Without this the two checks below would also pass
    // on an empty log.
    EXPECT_NE(log.find("AT+CPIN="), std::string::npos) << log;
    EXPECT_EQ(log.find("4711"), std::string::npos);
    EXPECT_EQ(log.find("1111"), std::string::npos);
}

// A PIN typed here for a configured port lifts the refusal of its stored PIN; a refused typed
// PIN does not.
TEST_F(LockedSim, AnAcceptedTypedPinLiftsTheRefusalOfTheStoredPin) {
    auto key =
        reg::Key::Create(reg::Root::LocalMachine, std::string(kComponentKey) + "\\" + sim_.port());
    // Sets the state left by an earlier refusal of the stored PIN, under the same key that the
    // fixture made for this port.
    ASSERT_TRUE(key->WriteNumber("PIN Refused", 1));
    auto refused = [&] {
        // Starts at a value that is neither 0 nor 1, so a read that fails cannot look like either
        // state.
        uint32_t value = 99;
        EXPECT_TRUE(key->ReadNumber("PIN Refused", value));
        return value;
    };
    EXPECT_EQ(RunWithInput("1111\n", {"enter-pin"}).exitCode, 1);
    // The wrong PIN must leave the mark alone. Only the accepted one below sets it back to 0.
    EXPECT_EQ(refused(), 1u);
    ProgramResult result = RunWithInput("4711\n", {"enter-pin"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, "PIN accepted\n");
    EXPECT_EQ(refused(), 0u);
}

}  // namespace
}  // namespace revovu::test
