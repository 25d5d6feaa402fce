// The line and the process: answer delay, line speed, hang-up, unplug and replug, a restart,
// a host that closes and reopens, garbage on the line, and refusal of bad start-up input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "raw_line.h"
#include "run_program.h"
#include "sim_process.h"

namespace revovu::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

const std::string kOk = "\r\nOK\r\n";

TEST(SimLine, AnswerDelayComesAfterTheEcho) {
    SimProcess sim({"--delay", "400"});
    RawLine line(sim.port());
    auto start = Clock::now();
    line.Write("AT\r");
    // With a delay of 400 ms, the first 150 ms may bring the echo alone; a result sent without the
    // delay would show up in this read too.
    EXPECT_EQ(line.ReadFor(milliseconds(150)), "AT\r");
    EXPECT_EQ(line.ReadUntil(kOk, seconds(3)), kOk);
    // The clock started before the write, so the 150 ms spent on the first read count towards the
    // 400.
    EXPECT_GE(Clock::now() - start, milliseconds(400));
}

TEST(SimLine, BaudPacesTheOutput) {
    // 300 baud: 30 bytes a second, so the 34 bytes of this answer take more than a second.
    SimProcess sim({"--echo", "0", "--baud", "300"});
    RawLine line(sim.port());
    auto start = Clock::now();
    line.Write("ATI\r");
    std::string early = line.ReadFor(milliseconds(300));
    // 300 ms at 30 bytes a second let about 9 bytes through. The limit of 15 leaves room for a
    // late wake-up, while output without pacing would exceed it.
    EXPECT_LT(early.size(), 15u) << early;
    std::string rest = line.ReadUntil(kOk, seconds(5));
    // Where the first read stops depends on timing, so only the two pieces joined can be compared.
    EXPECT_EQ(early + rest, "\r\nRevovu\r\nRS-100\r\nRevision: 1.0.0\r\n" + kOk);
    EXPECT_GE(Clock::now() - start, milliseconds(1000));
}

TEST(SimLine, HangsUpAfterTheConfiguredCommands) {
    SimProcess sim({"--echo", "0", "--hangup-after", "2"});
    RawLine line(sim.port());
    EXPECT_EQ(line.Transact("AT\r"), kOk);
    EXPECT_EQ(line.Transact("AT+CSQ\r"), "\r\n+CSQ: 21,99\r\n" + kOk);
    // The result of this write is not checked, because the line may hang up before or after it;
    // what matters is that no answer comes.
    line.Write("AT\r");
    EXPECT_EQ(line.ReadFor(seconds(2)), "");
    EXPECT_TRUE(line.hungUp());
    EXPECT_EQ(sim.WaitForExit(seconds(3)), 0);
    // symlink_status looks at the link itself. A plain exists() follows it and would also report a
    // link left dangling as gone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(sim.port())));
}

// A device that comes back after its hang-up has restarted: its SIM wants the PIN again.
TEST(SimLine, AfterTheHangUpAReplugServesARestartedDeviceAtTheSameLink) {
    // The PIN command is itself the one command that --hangup-after counts: it is still answered,
    // then the line drops.
    SimProcess sim(
        {"--echo", "0", "--pin", "4321", "--hangup-after", "1", "--replug-after", "200"});
    {
        RawLine line(sim.port());
        EXPECT_EQ(line.Transact("AT+CPIN=4321\r"), kOk);
        EXPECT_EQ(line.ReadFor(seconds(2)), "");
        EXPECT_TRUE(line.hungUp());
    }
    const auto deadline = Clock::now() + seconds(5);
    // Here exists() follows the link on purpose: the loop waits until the link leads to a device
    // again, for at most 5 s.
    while (!std::filesystem::exists(sim.port()) && Clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(10));
    }
    RawLine line(sim.port());
    EXPECT_EQ(line.Transact("AT+CPIN?\r"), "\r\n+CPIN: SIM PIN\r\n" + kOk);
    // Were the count of one still in force, the AT+CPIN? above would have cut the line and this
    // command would get no answer.
    EXPECT_EQ(line.Transact("AT\r"), kOk) << "the hang-up came once";
    EXPECT_TRUE(sim.running());
}

// The "restart" request: the message format and the SIM's unlocking are forgotten.
TEST(SimLine, ARestartForgetsTheTextModeAndThePin) {
    SimProcess sim({"--echo", "0", "--pin", "4321"});
    RawLine line(sim.port());
    EXPECT_EQ(line.Transact("AT+CPIN=4321\r"), kOk);
    EXPECT_EQ(line.Transact("AT+CMGF=1\r"), kOk);
    EXPECT_EQ(sim.Control({{"restart", true}}), nlohmann::json({{"ok", true}}));
    // AT+CMGF? is answered although the SIM is locked again, so the message format can be checked
    // before the PIN is given; AT+CPMS? is refused in that state.
    EXPECT_EQ(line.Transact("AT+CMGF?\r"), "\r\n+CMGF: 0\r\n" + kOk);
    EXPECT_EQ(line.Transact("AT+CPMS?\r"), "\r\n+CMS ERROR: 311\r\n");
    EXPECT_EQ(line.Transact("AT+CPIN=4321\r"), kOk);
}

// A device that announces its start prints each configured line unasked, framed as an
// indication, in the order given; an empty item prints nothing.
TEST(SimLine, ARestartPrintsTheConfiguredAnnouncementUnasked) {
    SimProcess sim({"--echo", "0", "--restart-announce", "RDY||+CPIN: READY|SMS Ready"});
    RawLine line(sim.port());
    EXPECT_EQ(line.Transact("AT\r"), kOk);
    EXPECT_EQ(line.ReadFor(milliseconds(200)), "") << "announced before any restart";
    EXPECT_EQ(sim.Control({{"restart", true}}), nlohmann::json({{"ok", true}}));
    // The option splits at each "|" into four items, the second of them empty. The other three
    // each have a CR LF before and after, so two CR LF pairs meet between neighbours.
    const std::string announcement = "\r\nRDY\r\n\r\n+CPIN: READY\r\n\r\nSMS Ready\r\n";
    EXPECT_EQ(line.ReadUntil("SMS Ready\r\n", seconds(3)), announcement);
}

TEST(SimLine, UnplugHangsUpAndReplugServesAgain) {
    SimProcess sim({"--echo", "0"});
    {
        RawLine line(sim.port());
        EXPECT_EQ(line.Transact("AT\r"), kOk);
        sim.Unplug();
        EXPECT_EQ(line.ReadFor(milliseconds(500)), "");
        EXPECT_TRUE(line.hungUp());
        EXPECT_FALSE(line.Write("AT\r"));
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(sim.port())));
    sim.Replug();
    RawLine line(sim.port());
    EXPECT_EQ(line.Transact("AT+CGMI\r"), "\r\nRevovu\r\n" + kOk);
    // The command log spans the unplug, and the "AT" written to the dead line is not in it.
    EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"AT", "AT+CGMI"}));
}

TEST(SimLine, HostMayCloseAndReopenTheLine) {
    SimProcess sim({"--echo", "0"});
    for (int i = 0; i < 3; ++i) {
        // The line closes at the end of each pass, before the next one opens. On Linux a pty
        // master gets a read error once the last host has closed, and the device must take that as
        // a pause, not as its end.
        RawLine line(sim.port());
        EXPECT_EQ(line.Transact("AT\r"), kOk);
    }
}

// TIOCEXCL ends with the host's close, as on a serial port; a pty kept open by the device would
// keep it and lock out every later host without privileges.
TEST(SimLine, HostCloseReleasesExclusiveUse) {
    SimProcess sim({"--echo", "0"});
    int fd = open(sim.port().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ioctl(fd, TIOCEXCL), 0);
    close(fd);
    // Starts at 1 so that the loop asks at least once. The release may come a little after the
    // close, hence the polling for up to 3 s.
    int exclusive = 1;
    auto deadline = Clock::now() + seconds(3);
    while (exclusive != 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(10));
        fd = open(sim.port().c_str(), O_RDWR | O_NOCTTY);  // root may open an exclusive line
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ioctl(fd, TIOCGEXCL, &exclusive), 0);
        close(fd);
    }
    EXPECT_EQ(exclusive, 0);
    // Root may open an exclusive line anyway, so opening it proves something only for other users.
    if (geteuid() != 0) {
        RawLine line(sim.port());
        EXPECT_EQ(line.Transact("AT\r"), kOk);
    }
}

TEST(SimLine, GarbageNeitherCrashesNorWedgesTheDevice) {
    SimProcess sim({"--echo", "0"});
    RawLine line(sim.port());
    // An endless line is thrown away whole: one ERROR for it at its end.
    line.Write(std::string(10000, 'A') + "\r");
    EXPECT_EQ(line.ReadResponse(), "\r\nERROR\r\n");
    std::string noise;
    for (int i = 0; i < 4096; ++i) {
        // 7919 is odd, so the products run through all 256 byte values before repeating: 0, 239,
        // 222 and so on, each 16 times in 4096 bytes. The noise thus holds every control character
        // and is the same in each run.
        noise += static_cast<char>((i * 7919) % 256);
    }
    line.Write(noise);
    line.ReadFor(milliseconds(200));
    // The noise may have left the device inside a message prompt; ESC leaves any prompt.
    line.Write("\x1b\r");
    line.ReadFor(milliseconds(200));
    EXPECT_EQ(line.Transact("AT\r"), kOk);
    // No exit status means that the process is still running.
    EXPECT_FALSE(sim.WaitForExit(milliseconds(1)).has_value());
}

TEST(SimLine, EndsOnSigintAndRemovesTheLink) {
    SimProcess sim({"--echo", "0"});
    ASSERT_EQ(kill(sim.pid(), SIGINT), 0);
    // An exit code of 0 shows that the sim handled the signal and was not ended by it. Waiting
    // first also lets its clean-up finish before the paths are checked.
    EXPECT_EQ(sim.WaitForExit(seconds(3)), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(sim.port())));
    EXPECT_FALSE(std::filesystem::exists(sim.directory() + "/control.sock"));
}

// Runs the sim as a plain program, since SimProcess throws when a sim does not start, and these
// tests need the exit code and the output. Each test has its own directory for the link and the
// inbox.
class SimStartup : public ::testing::Test {
  protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the final name over the
        // X's.
        char pattern[] = "/tmp/revovu-sim-startup-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    ProgramResult RunSim(std::vector<std::string> args) {
        // The link options go ahead of the test's own arguments. A sim that starts when it should
        // refuse is cut off after 10 s.
        args.insert(args.begin(), {SimProcess::Executable(), "--link", dir_ + "/tty"});
        return RunProgram(args, seconds(10));
    }
    std::string WriteFile(const std::string& name, const std::string& content) {
        std::string path = dir_ + "/" + name;
        std::ofstream(path) << content;
        return path;
    }

    std::string dir_;
};

TEST_F(SimStartup, BadInboxIsRefusedNamingFileAndLine) {
    const std::string good = R"({"from": "+1", "text": "ok"})";
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"{not json", "inbox.jsonl:2:"},
        {R"({"pdu": "07914"})", "\"pdu\""},
        {R"({"pdu": "0F91947101670000"})", "\"pdu\""},
        {R"({"from": "+1", "txt": "typo"})", "unknown field \"txt\""},
        {R"({"stat": 1})", "neither"},
        {R"({"from": "+1", "text": "x", "index": 1})", "no free place"},
        {R"({"from": "+1", "text": "x", "index": 99})", "no free place"},
        {R"({"from": "+1\"", "text": "x"})", "\"from\""},
    };
    for (const auto& [bad, complaint] : rows) {
        SCOPED_TRACE(bad);
        auto inbox = WriteFile("inbox.jsonl", good + "\n" + bad + "\n");
        auto run = RunSim({"--inbox", inbox});
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find("inbox.jsonl:2:"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(complaint), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("ready"), std::string::npos) << run.output;
    }
}

TEST_F(SimStartup, InboxLargerThanTheStoreIsRefused) {
    auto inbox = WriteFile("inbox.jsonl", R"({"text": "1"})"
                                          "\n"
                                          R"({"text": "2"})"
                                          "\n");
    // The store has one place for two messages: each is valid alone, and the second no longer
    // fits.
    auto run = RunSim({"--inbox", inbox, "--store-size", "1"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("no free place"), std::string::npos) << run.output;
}

TEST_F(SimStartup, WillNotReplaceAFileAtTheLinkPath) {
    // RunSim passes this same path as --link, so the sim finds an ordinary file where its link
    // should go.
    WriteFile("tty", "precious");
    auto run = RunSim({});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    std::ifstream in(dir_ + "/tty");
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "precious");
}

TEST_F(SimStartup, BadOptionsAreUsageErrors) {
    // --signal takes 99, as the dialogue tables show, but not 40; the PIN fails on its letter.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--signal", "40"}, {"--store-size", "0"}, {"--pin", "12a4"}, {"--bogus"}}) {
        SCOPED_TRACE(args.front());
        auto run = RunSim(args);
        EXPECT_NE(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output.find("ready"), std::string::npos) << run.output;
    }
}

}  // namespace
}  // namespace revovu::test
