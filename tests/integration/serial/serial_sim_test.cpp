// CSerialPort against revovu-sim on a real pseudo-terminal: the channel's life, its line, and
// how long a transaction waits for each kind of answer.
#include <gtest/gtest.h>

#include <thread>

#include "channel_support.h"
#include "device/serial_port.h"
#include "sim_process.h"

namespace revovu::test {
namespace {

using namespace std::chrono_literals;

// SMS-SUBMIT to +49170123456, "hello" in the default alphabet, no service-centre address.
constexpr const char* kSubmitPdu = "0011000B919471103254F60000AA05E8329BFD06";
constexpr int kSubmitLength = 19;  // octets after the (empty) service-centre part

class SerialSim : public ::testing::Test {
  protected:
    explicit SerialSim(std::vector<std::string> simArgs = {},
                       std::vector<nlohmann::json> inbox = {})
        : sim_(std::move(simArgs), std::move(inbox)) {
        logPath_ = PrepareChannel(registry_, port_, sim_.port());
    }

    std::string Log() const { return ReadWholeFile(logPath_); }
    bool Logged(const std::string& operation, const std::string& text) const {
        return Log().find(LogLine(port_, operation, text)) != std::string::npos;
    }
    void ConnectPort() { ASSERT_EQ(port_.Connect(), 1) << Log(); }
    std::string Transact(const std::string& command, int32_t timeoutMs = 5000,
                         const std::string& expected = "") {
        port_.Write(command);
        return port_.Read(timeoutMs, expected);
    }

    TempRegistry registry_;
    SimProcess sim_;
    std::string logPath_;
    CSerialPort port_;
};

TEST_F(SerialSim, ConnectTransactDisconnect) {
    ConnectPort();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Transact("AT\r", 5000), "AT\r\r\nOK\r\n");
    EXPECT_LT(Since(start), 2000ms) << "CR LF OK CR LF ends the wait at once";
    EXPECT_EQ(port_.Disconnect(), 1);
    EXPECT_EQ(port_.IsConnected(), 0);

    EXPECT_TRUE(Logged("Disconnect", "Already disconnected!")) << Log();
    EXPECT_TRUE(
        Logged("SetupConnection", "Baud rate = 9600, Data bits = 8, Parity = 0, Stop bits = 0"))
        << Log();
    EXPECT_TRUE(Logged("Connect", "Succeeded!")) << Log();
    EXPECT_TRUE(Logged("Write", "AT\r")) << Log();
    EXPECT_TRUE(Logged("Read", "AT\r\r\nOK\r\n")) << Log();
    EXPECT_TRUE(Logged("Disconnect", "Suceeded!")) << Log();
    ASSERT_TRUE(sim_.WaitForCommands(1));
    EXPECT_EQ(sim_.Commands().front(), "AT");
}

TEST_F(SerialSim, FreshChannelRunsAtTheStoredDefaultsAndTakesNewSettings) {
    EXPECT_EQ(port_.GetBaudRate(), 9600);
    EXPECT_EQ(port_.GetDataBits(), 8);
    EXPECT_EQ(port_.GetParity(), 0);
    EXPECT_EQ(port_.GetStopBits(), 0);
    ConnectPort();
    ASSERT_EQ(port_.SetupConnection(115200, -1, -1, -1), 1);
    EXPECT_TRUE(
        Logged("SetupConnection", "Baud rate = 115200, Data bits = 8, Parity = 0, Stop bits = 0"))
        << Log();
    EXPECT_EQ(Transact("AT\r"), "AT\r\r\nOK\r\n");
}

TEST_F(SerialSim, SecondChannelOnTheSamePortIsRefused) {
    ConnectPort();
    CSerialPort other;
    other.SetComLogFile(logPath_);
    other.SetPortName(sim_.port());
    EXPECT_EQ(other.Connect(), 0);
    EXPECT_TRUE(Logged("Connect", "CreateFile failed!")) << Log();
    EXPECT_EQ(Transact("AT\r"), "AT\r\r\nOK\r\n") << "the first channel is undisturbed";

    port_.Disconnect();
    ASSERT_EQ(other.Connect(), 1);
    other.Write("AT\r");
    EXPECT_EQ(other.Read(5000, ""), "AT\r\r\nOK\r\n");
}

// In the GSM character set '@' is the byte 0: a device shows it as NUL, the channel drops it.
TEST_F(SerialSim, NulBytesAreDropped) {
    ConnectPort();
    ASSERT_EQ(Transact("ATE0\r"), "ATE0\r\r\nOK\r\n");
    ASSERT_EQ(Transact("AT+CSCS=\"IRA\"\r"), "\r\nOK\r\n");
    ASSERT_EQ(Transact("AT+CPBW=1,\"123\",129,\"a@b\"\r"), "\r\nOK\r\n");
    ASSERT_EQ(Transact("AT+CSCS=\"GSM\"\r"), "\r\nOK\r\n");
    EXPECT_EQ(Transact("AT+CPBR=1\r"), "\r\n+CPBR: 1,\"123\",129,\"ab\"\r\n\r\nOK\r\n");
}

TEST_F(SerialSim, ReadEndsAtOnceOnPromptAndExpectedText) {
    ConnectPort();
    ASSERT_EQ(Transact("ATE0\r"), "ATE0\r\r\nOK\r\n");
    ASSERT_EQ(Transact("AT+CMGF=0\r"), "\r\nOK\r\n");

    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Transact("AT+CMGS=" + std::to_string(kSubmitLength) + "\r", 12000, ">"), "\r\n> ");
    std::string sent = Transact(std::string(kSubmitPdu) + "\x1a", 60000, "+CMGS:");
    EXPECT_NE(sent.find("\r\n+CMGS: "), std::string::npos) << sent;
    EXPECT_LT(Since(start), 5000ms);
    ASSERT_EQ(sim_.Submits().size(), 1u);
}

class SerialSimFailingSubmit : public SerialSim {
  protected:
    SerialSimFailingSubmit() : SerialSim({"--echo", "0", "--fail-submits", "2"}) {}

    void Prompt() {
        ASSERT_EQ(Transact("AT+CMGS=" + std::to_string(kSubmitLength) + "\r", 12000, ">"),
                  "\r\n> ");
    }
};

// "+CMS ERROR:" is a final result: it ends the wait whether or not the caller expects it.
TEST_F(SerialSimFailingSubmit, ErrorLineEndsTheWait) {
    ConnectPort();
    ASSERT_EQ(Transact("AT+CMGF=0\r"), "\r\nOK\r\n");

    for (const char* expected : {"+CMS ERROR:", ""}) {
        Prompt();
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Transact(std::string(kSubmitPdu) + "\x1a", 60000, expected),
                  "\r\n+CMS ERROR: 500\r\n");
        EXPECT_LT(Since(start), 5000ms) << expected;
    }
}

// Answers that carry no final result with a line end before it run to the time-out: a numeric
// result code ("0\r" after ATV0), and "OK" without a leading line end (here the echo of a
// line the device has not been sent the end of).
TEST_F(SerialSim, ReadRunsToItsTimeOutWithoutARecognisedFinalResult) {
    ConnectPort();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Transact("OK", 300), "OK");
    EXPECT_GE(Since(start), 300ms);
    Transact("\r", 100);  // ends the line; a device ignores a line that is no command

    ASSERT_EQ(Transact("ATV0\r", 100), "ATV0\r0\r");  // the final result already in the new form
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(Transact("AT\r", 300), "AT\r0\r");
    EXPECT_GE(Since(start), 300ms);
}

class SerialSimFullStore : public SerialSim {
  protected:
    // A DELIVER from +491701112223 through +491710760000, "Hello from sim".
    static constexpr const char* kDeliverPdu =
        "0791947101670000040C919471101122320000425010210300800EC8329BFD0699E5EF36689E6E03";

    static std::vector<nlohmann::json> Inbox() {
        return std::vector<nlohmann::json>(400, {{"pdu", kDeliverPdu}});
    }
    SerialSimFullStore() : SerialSim({"--echo", "0", "--store-size", "400"}, Inbox()) {}
};

TEST_F(SerialSimFullStore, ListingOfHundredsOfMessagesArrivesWhole) {
    ConnectPort();
    ASSERT_EQ(Transact("AT+CMGF=0\r"), "\r\nOK\r\n");
    std::string listing = Transact("AT+CMGL=4\r", 12000);
    size_t records = 0;
    for (size_t at = listing.find("+CMGL: "); at != std::string::npos;
         at = listing.find("+CMGL: ", at + 1)) {
        ++records;
    }
    EXPECT_EQ(records, 400u) << listing.substr(0, 200);
    EXPECT_TRUE(listing.ends_with("\r\n\r\nOK\r\n"));
}

// Unplugged: nothing hangs, writes fail quietly and reads time out; once the device is back
// the same port name connects again.
TEST_F(SerialSim, UnplugAndReconnect) {
    ConnectPort();
    ASSERT_EQ(Transact("AT\r"), "AT\r\r\nOK\r\n");
    sim_.Unplug();

    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port_.Write("AT\r"), 1);
    EXPECT_EQ(port_.Read(200, ""), "");
    EXPECT_GE(Since(start), 200ms);
    EXPECT_LT(Since(start), 2000ms);
    EXPECT_EQ(port_.IsConnected(), 1) << "closed only by Disconnect or a new Connect";

    EXPECT_EQ(port_.Connect(), 0) << "the device is still away";
    sim_.Replug();
    ASSERT_EQ(port_.Connect(), 1) << Log();
    EXPECT_EQ(Transact("AT\r"), "AT\r\r\nOK\r\n");
}

TEST_F(SerialSim, HangUpWhileWaitingForAnAnswer) {
    ConnectPort();
    port_.Write("AT+CSQ");  // no line end: the device waits for the rest of the command
    std::thread unplug([this] {
        std::this_thread::sleep_for(50ms);
        sim_.Unplug();
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port_.Read(500, ""), "AT+CSQ");
    EXPECT_GE(Since(start), 500ms);
    unplug.join();
    auto disconnecting = std::chrono::steady_clock::now();
    EXPECT_EQ(port_.Disconnect(), 1);
    EXPECT_LT(Since(disconnecting), 1000ms);
}

}  // namespace
}  // namespace revovu::test
