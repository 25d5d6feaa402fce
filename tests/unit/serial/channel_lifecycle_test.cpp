// Connecting, setting up and closing the channel on a pseudo-terminal, and what the COM log
// says about it.
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <termios.h>

#include <filesystem>
#include <future>
#include <map>
#include <sstream>
#include <thread>

#include "platform/timing.h"
#include "serial_fixture.h"

namespace revovu::test {
namespace {

using namespace std::chrono_literals;

using ChannelLifecycle = SerialChannelTest;

// The COM log holds the line, and the line after it (past its time stamp) is next.
bool NextLineSays(const std::string& log, const std::string& line, const std::string& next) {
    // The line passed in must include its own line end, since the next stamp is taken to start
    // right behind it. The stamp is skipped by length, not parsed: two digits each for month, day,
    // hour, minute and second, four for the year and five separators make 19.
    constexpr size_t kTimeStamp = 19;  // "%m/%d/%Y %H:%M:%S"
    const size_t at = log.find(line);
    return at != std::string::npos &&
           log.compare(at + line.size() + kTimeStamp, next.size(), next) == 0;
}

TEST_F(ChannelLifecycle, ConnectAndDisconnectLogEachStep) {
    ConnectPort();
    EXPECT_EQ(port_.IsConnected(), 1);
    EXPECT_EQ(port_.Disconnect(), 1);
    EXPECT_EQ(port_.IsConnected(), 0);
    // Disconnecting a closed channel still returns 1; only the log tells the two cases apart.
    EXPECT_EQ(port_.Disconnect(), 1);

    std::string log = Log();
    // The first "Already disconnected!" comes from connecting, which closes the channel before it
    // opens the port. The texts must match the log letter for letter.
    std::vector<std::string> steps = {
        Line("Disconnect", "Already disconnected!"),
        Line("SetupConnection", "Baud rate = 9600, Data bits = 8, Parity = 0, Stop bits = 0"),
        Line("Connect", "Succeeded!"),
        Line("Disconnect", "Suceeded!"),
        Line("Disconnect", "Already disconnected!"),
    };
    // Each search starts at the previous match, not behind it. That enforces the order as long as
    // neighbouring steps differ; two equal steps in a row would both match the same log line.
    size_t at = 0;
    for (const std::string& step : steps) {
        at = log.find(step, at);
        ASSERT_NE(at, std::string::npos) << "missing or out of order: " << step << "\nlog:\n"
                                         << log;
    }
}

TEST_F(ChannelLifecycle, LogLinesCarryTheirTimeStamp) {
    EXPECT_EQ(port_.LogCom("hello\n"), 1);
    std::string log = Log();
    // The exact length is asserted first because the fixed indexes below rely on it.
    ASSERT_EQ(log.size(), 19 + std::string(" [COM]: hello\n").size()) << log;
    // "%m/%d/%Y %H:%M:%S"
    for (size_t i : {2u, 5u}) {
        EXPECT_EQ(log[i], '/');
    }
    EXPECT_EQ(log[10], ' ');
    EXPECT_EQ(log[13], ':');
    EXPECT_EQ(log[16], ':');
    EXPECT_EQ(log.substr(19), " [COM]: hello\n");

    struct stat info {};
    ASSERT_EQ(stat(logPath_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the log holds message texts";
}

// The log is UTF-8 whatever the device sends; what is not UTF-8 stays readable as bytes.
TEST_F(ChannelLifecycle, LogIsUtf8Text) {
    // The first literal is split after \x9f because a hex escape takes in every hex digit that
    // follows, and the "e" would become part of it. The cut line holds two of the three bytes of a
    // euro sign, and the surrogate is a three-byte form that UTF-8 forbids; in both, each byte is
    // escaped on its own and the text around it stays.
    const std::pair<std::string, std::string> lines[] = {
        {"+CMGL: 1,\"Gr\xc3\xbc\xc3\x9f"
         "e \xe2\x82\xac\"\r\n",
         "+CMGL: 1,\"Grüße €\"\r\n"},
        {"8859-1: \xe4\xf6\xfc\n", "8859-1: \\xE4\\xF6\\xFC\n"},
        {"cut: \xe2\x82\n", "cut: \\xE2\\x82\n"},
        {"surrogate: \xed\xa0\x80 ok\n", "surrogate: \\xED\\xA0\\x80 ok\n"},
    };
    for (const auto& [traffic, logged] : lines) {
        EXPECT_EQ(port_.LogCom(traffic), 1);
    }
    std::istringstream log(Log());
    for (const auto& [traffic, logged] : lines) {
        std::string line;
        ASSERT_TRUE(std::getline(log, line));
        // getline removes the LF, so it is put back for the comparison; a CR before it stays in
        // the logged line.
        EXPECT_EQ(line.substr(19) + "\n", " [COM]: " + logged);
    }
}

TEST_F(ChannelLifecycle, NoLogFileNoLogLines) {
    port_.SetComLogFile("");
    EXPECT_EQ(port_.LogCom("hello\n"), 0);
    ConnectPort();
    port_.Disconnect();
    EXPECT_FALSE(std::filesystem::exists(logPath_));

    port_.SetComLogFile(logPath_);
    EXPECT_EQ(port_.LogCom(""), 0);
    // A log file that cannot be opened makes LogCom return 0 and nothing worse.
    port_.SetComLogFile(registry_.dir() + "/no/such/dir/com.log");
    EXPECT_EQ(port_.LogCom("hello\n"), 0);
}

// In any other mode the terminal driver would alter the traffic: hold bytes back until a line
// ends, echo what the device sends, turn CR into LF, or swallow flow control characters.
TEST_F(ChannelLifecycle, ConnectAppliesStoredSettingsInRawMode) {
    // Held open beside the channel to look at the line's attributes.
    int observer = open(pty_.slavePath().c_str(), O_RDWR | O_NOCTTY);
    // The observer takes no lock, so it doesn't get in the way of the exclusive one the channel
    // needs.
    ASSERT_GE(observer, 0);
    ConnectPort();
    termios attributes{};
    ASSERT_EQ(tcgetattr(observer, &attributes), 0);
    EXPECT_EQ(cfgetospeed(&attributes), B9600);
    EXPECT_EQ(attributes.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(attributes.c_cflag & (PARENB | CSTOPB | CRTSCTS));
    EXPECT_FALSE(attributes.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(attributes.c_iflag & (ICRNL | IXON));
    EXPECT_FALSE(attributes.c_oflag & OPOST);

    // A -1 keeps the stored value, so this changes just the speed and the stop bits, and on a
    // connected channel the line takes them at once. Stop bits are a code, not a count: 0 is one
    // stop bit, 1 is one and a half, 2 is two.
    ASSERT_EQ(port_.SetupConnection(57600, -1, -1, 2), 1);
    ASSERT_EQ(tcgetattr(observer, &attributes), 0);
    EXPECT_EQ(cfgetospeed(&attributes), B57600);
    EXPECT_TRUE(attributes.c_cflag & CSTOPB);
    EXPECT_EQ(attributes.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    close(observer);
}

struct SetupCase {
    const char* name;
    LineSettings requested;
    bool applied;
    const char* why = "";  // the line after "SetCommState failed!", past the call
};

constexpr const char* kNoSuchFraming = "not tried, no serial line takes these settings";

// The refusals come about in two ways. A pseudo-terminal accepts the call but drops the parity,
// which shows only when the settings are compared afterwards; the other rows are turned down
// before the line is touched.
const SetupCase kSetupCases[] = {
    {"standard", {115200, 8, 0, 0}, true},
    {"non_standard_baud_two_stop", {250000, 8, 0, 2}, true},
    {"parity_a_pseudo_terminal_cannot_do", {9600, 8, 4, 0}, false, "the line kept other settings"},
    {"nine_data_bits", {9600, 9, 0, 0}, false, kNoSuchFraming},
    {"parity_out_of_range", {9600, 8, 7, 0}, false, kNoSuchFraming},
    {"one_and_a_half_stop_with_eight_bits", {9600, 8, 0, 1}, false, kNoSuchFraming},
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second Test base
// beside the one the fixture already has.
class ChannelSetup : public SerialChannelTest, public ::testing::WithParamInterface<SetupCase> {};

// Either way the channel keeps the requested values as its settings; only success logs them.
TEST_P(ChannelSetup, StoresTheSettingsAndLogsTheOutcome) {
    // The channel has to be connected first, because SetupConnection on a closed one returns 0
    // whatever the values are.
    ConnectPort();
    const LineSettings& wanted = GetParam().requested;
    EXPECT_EQ(
        port_.SetupConnection(wanted.baudRate, wanted.dataBits, wanted.parity, wanted.stopBits),
        GetParam().applied ? 1 : 0);
    EXPECT_EQ((LineSettings{port_.GetBaudRate(), port_.GetDataBits(), port_.GetParity(),
                            port_.GetStopBits()}),
              wanted);
    char text[128];
    std::snprintf(text, sizeof text, "Baud rate = %d, Data bits = %d, Parity = %d, Stop bits = %d",
                  wanted.baudRate, wanted.dataBits, wanted.parity, wanted.stopBits);
    std::string expected = GetParam().applied ? text : "SetCommState failed!";
    EXPECT_NE(Log().find(Line("SetupConnection", expected)), std::string::npos) << Log();
    if (!GetParam().applied) {
        // The reason names the same ioctl even when it was not tried, so the log has one form for
        // both kinds of refusal.
        const std::string why = "ioctl(" + pty_.slavePath() + ", TCSETS2): " + GetParam().why;
        EXPECT_TRUE(
            NextLineSays(Log(), Line("SetupConnection", expected), Line("SetupConnection", why)))
            << Log();
        EXPECT_EQ(port_.LastLineFailure().Text(), why);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ChannelSetup, ::testing::ValuesIn(kSetupCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelLifecycle, StoredSettingsTheLineRefusesFailTheNextConnect) {
    EXPECT_EQ(port_.SetupConnection(9600, 9, 0, 0), 0);  // not connected: only stored
    EXPECT_EQ(port_.GetDataBits(), 9);
    EXPECT_EQ(port_.Connect(), 0);
    EXPECT_EQ(port_.IsConnected(), 0);
    EXPECT_NE(Log().find(Line("Connect", "SetupConnection failed!")), std::string::npos) << Log();

    // Only the data bits are repaired, and the result is 0 again because the channel is still
    // closed. The Connect after it can succeed only if the failed one closed its descriptor, since
    // a lock left on it would shut out this process as well.
    ASSERT_EQ(port_.SetupConnection(-1, 8, -1, -1), 0);
    EXPECT_EQ(port_.Connect(), 1) << "the failed attempt left the line locked";
}

// After the failed step, the log names the call that failed and its error, and for a missing
// device what to look at.
TEST_F(ChannelLifecycle, PortsThatCannotBeOpenedFailConnect) {
    std::filesystem::path dir = registry_.dir();
    std::ofstream(dir / "plain") << "x";
    const std::string missing = (dir / "missing").string(), plain = (dir / "plain").string();
    constexpr const char* kNoDevice = "; is the device plugged in?";
    struct Case {
        std::string name;
        std::string why;
        std::string hint;
    };
    // A full path is used as it stands and a bare name is looked up under /dev. COM names count
    // from 1 and ttyS devices from 0, so COM200 becomes ttyS199. The plain file can be opened and
    // fails only at the first terminal call, hence an ioctl in its reason.
    const Case cases[] = {
        {missing, "open(" + missing + "): No such file or directory", kNoDevice},
        {dir.string(), "open(" + dir.string() + "): Is a directory", ""},
        {plain, "ioctl(" + plain + ", TCGETS2): Inappropriate ioctl for device", ""},
        {"no-such-tty-here", "open(/dev/no-such-tty-here): No such file or directory", kNoDevice},
        {"COM200", "open(/dev/ttyS199): No such file or directory", kNoDevice},
    };
    for (const auto& [name, why, hint] : cases) {
        // Starting with no log makes the line count below cover this attempt alone.
        std::filesystem::remove(logPath_);
        ASSERT_EQ(port_.SetPortName(name), 1);
        EXPECT_EQ(port_.Connect(), 0) << name;
        EXPECT_EQ(port_.IsConnected(), 0) << name;
        const std::string text = port_.LastLineFailure().Text();
        EXPECT_TRUE(text.starts_with(why + hint)) << text;
        // The text may equal the bare reason only where no hint is expected, so a hint added to
        // the wrong error fails too.
        EXPECT_EQ(hint.empty(), text == why) << text;
        std::string log = Log();
        size_t already = log.find(Line("Disconnect", "Already disconnected!"));
        size_t failed = log.find(Line("Connect", "CreateFile failed!"));
        EXPECT_NE(already, std::string::npos) << log;
        EXPECT_NE(failed, std::string::npos) << log;
        EXPECT_LT(already, failed) << log;
        EXPECT_TRUE(
            NextLineSays(Log(), Line("Connect", "CreateFile failed!"), Line("Connect", text)))
            << log;
        // The three lines are the disconnect that precedes opening, the failed step and its
        // reason.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
    }
}

TEST_F(ChannelLifecycle, APortInUseIsRefusedUntilReleased) {
    ConnectPort();
    // The lock belongs to the open file, not to the process, so two channels in one process
    // exclude each other just as two programs would.
    RecordingPort other;
    other.SetComLogFile(logPath_);
    other.SetPortName(pty_.slavePath());
    EXPECT_EQ(other.Connect(), 0);
    EXPECT_NE(Log().find(Line("Connect", "CreateFile failed!")), std::string::npos);
    EXPECT_THAT(other.LastLineFailure().Text(),
                ::testing::StartsWith("flock(" + pty_.slavePath() +
                                      ", LOCK_EX|LOCK_NB): Resource temporarily unavailable; "
                                      "another program holds the line; ModemManager"));

    port_.Disconnect();
    EXPECT_EQ(other.Connect(), 1);
    // The roles are now swapped: the channel that gave up the line is refused while the other
    // holds it.
    EXPECT_EQ(port_.Connect(), 0);
}

TEST_F(ChannelLifecycle, PortNameChangesOnlyWhileDisconnected) {
    ConnectPort();
    EXPECT_EQ(port_.SetPortName("COM7"), 0);
    EXPECT_EQ(port_.GetPortName(), pty_.slavePath());
    port_.Disconnect();
    EXPECT_EQ(port_.SetPortName("COM7"), 1);
    // The name is kept as it was given; it is not replaced by the device path it stands for.
    EXPECT_EQ(port_.GetPortName(), "COM7");
}

TEST_F(ChannelLifecycle, ConnectOnAConnectedChannelReopensIt) {
    ConnectPort();
    ConnectPort();
    EXPECT_NE(Log().find(Line("Disconnect", "Suceeded!")), std::string::npos);
    // Receiving shows that a reader is running on the newly opened line, which the return value of
    // Connect alone would not.
    ASSERT_TRUE(pty_.Send("still here\r\n"));
    EXPECT_TRUE(port_.WaitForReceived("still here"));
}

// The other end going away (a USB modem pulled, the simulator ended) must leave nothing
// hanging: the reader ends, writes and reads come back, and the port can be opened again.
TEST_F(ChannelLifecycle, UnplugAndReconnect) {
    // The new pseudo-terminal has a path of its own, so the channel is given a link that can be
    // pointed at it, much as a modem plugged in again is found under the same name.
    std::string link = registry_.dir() + "/modem";
    std::filesystem::create_symlink(pty_.slavePath(), link);
    port_.SetPortName(link);
    ConnectPort();

    pty_.CloseMaster();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port_.Write("AT\r"), 1);
    EXPECT_EQ(port_.Read(200, ""), "");
    // The limit covers both calls: the read may use its 200 ms, and the write must not wait long
    // for a line that is gone.
    EXPECT_LT(Since(start), 1500ms);

    PtyPair replugged;
    std::filesystem::remove(link);
    std::filesystem::create_symlink(replugged.slavePath(), link);
    // There is no Disconnect before this, so Connect itself has to clear away the dead connection
    // and its ended reader.
    ASSERT_EQ(port_.Connect(), 1) << Log();
    port_.Write("AT\r");
    EXPECT_NE(replugged.ReceiveUntil("AT\r").find("AT\r"), std::string::npos);
    ASSERT_TRUE(replugged.Send("AT\r\r\nOK\r\n"));
    EXPECT_EQ(port_.Read(5000, ""), "AT\r\r\nOK\r\n");
}

TEST_F(ChannelLifecycle, UnplugWhileAResponseIsAwaited) {
    ConnectPort();
    port_.Write("AT+CMGL=4\r");
    // The pause lets the main thread get into Read first, so that the hang-up arrives during the
    // wait.
    std::thread unplug([&] {
        std::this_thread::sleep_for(50ms);
        pty_.Send("\r\n+CMGL: 1,0,,23\r\n");
        // A hang-up flushes what the line has not yet delivered.
        port_.WaitForReceived("+CMGL: 1,0,,23\r\n");
        pty_.CloseMaster();
    });
    auto start = std::chrono::steady_clock::now();
    // With no final result the read lasts its full 400 ms and then hands over what came before the
    // hang-up. The end of the reader neither shortens the wait nor discards those bytes.
    EXPECT_EQ(port_.Read(400, ""), "\r\n+CMGL: 1,0,,23\r\n");
    EXPECT_GE(Since(start), 400ms);
    // Joined before the channel is closed, so that the helper thread is done with both ends of the
    // line.
    unplug.join();
    auto disconnecting = std::chrono::steady_clock::now();
    EXPECT_EQ(port_.Disconnect(), 1);
    EXPECT_LT(Since(disconnecting), 1000ms);
}

// A handler may close its own channel (a device layer giving up on a port).
TEST_F(ChannelLifecycle, DisconnectFromTheReaderThread) {
    std::promise<int> disconnected;
    // The handler runs on the reader thread, so Disconnect must not wait for that thread to end:
    // it would wait for itself. The promise can be set just once, which is why the text sent after
    // reconnecting doesn't contain BYE.
    port_.OnEveryChunk([&](const std::string& chunk) {
        if (chunk.find("BYE") != std::string::npos) {
            disconnected.set_value(port_.Disconnect());
        }
    });
    ConnectPort();
    ASSERT_TRUE(pty_.Send("BYE\r\n"));
    std::future<int> result = disconnected.get_future();
    // The limited wait turns a deadlock in the handler into a failed test instead of a hanging
    // one.
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(result.get(), 1);
    EXPECT_EQ(port_.IsConnected(), 0);

    // The reader that closed its own channel must be fully cleared away before a new one can
    // start.
    EXPECT_EQ(port_.Connect(), 1);
    ASSERT_TRUE(pty_.Send("again\r\n"));
    EXPECT_TRUE(port_.WaitForReceived("again"));
}

TEST(SerialTiming, DefaultsAreTheDocumentedValues) {
    std::map<std::string, uint32_t> expected = {
        {"DTR Settle", 1000}, {"Disconnect Settle", 1000}, {"Serial Write Timeout", 1000}};
    // Each name found is taken off the list, so what remains at the end was never registered. The
    // message below reads the first leftover only when the check fails, so it never touches an
    // empty map.
    for (const TimingEntry& entry : AllTimingConstants()) {
        auto it = expected.find(entry.name);
        if (it != expected.end()) {
            EXPECT_EQ(entry.defaultMs, it->second) << entry.name;
            expected.erase(it);
        }
    }
    EXPECT_TRUE(expected.empty()) << expected.begin()->first << " is not registered";
}

}  // namespace
}  // namespace revovu::test
