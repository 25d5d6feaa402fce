// Write and Read on a channel whose device the test plays byte by byte.
#include <atomic>
#include <future>
#include <thread>

#include "serial_fixture.h"

namespace revovu::test {
namespace {

using namespace std::chrono_literals;

class Transaction : public SerialChannelTest {
  protected:
    void SetUp() override { ConnectPort(); }

    // Writes the command and checks that it reached the device as it was.
    void WriteCommand(const std::string& command) {
        ASSERT_EQ(port_.Write(command), 1);
        ASSERT_EQ(pty_.ReceiveUntil(command), command);
    }
};

// The reader thread may log a chunk only after the Read it completed has ended and the next
// command has been written: the PIN in the device's echo stays out of the log even then.
TEST_F(Transaction, AnEchoOfThePinLoggedLateStaysOutOfTheLog) {
    std::promise<void> nextWritten;
    std::shared_future<void> released = nextWritten.get_future().share();
    port_.OnEveryChunkTaken([released](std::string_view bytes) {
        if (bytes.find("4711") != std::string_view::npos) {
            released.wait_for(5s);
        }
    });
    WriteCommand("AT+CPIN=\"4711\"\r");
    ASSERT_TRUE(pty_.Send("AT+CPIN=\"4711\"\r\r\nOK\r\n"));
    EXPECT_NE(port_.Read(5000, "").find("OK"), std::string::npos);
    WriteCommand("AT+CPIN?\r");
    nextWritten.set_value();
    ASSERT_TRUE(port_.WaitForReceived("OK\r\n"));
    EXPECT_EQ(Log().find("4711"), std::string::npos) << Log();
}

struct EndCase {
    const char* name;
    std::string answer;
    std::string expected;
};

const EndCase kEndsAtOnce[] = {
    {"ok_with_line_ends", "AT\r\r\nOK\r\n", ""},
    {"error_with_line_ends", "AT+CMGD=9\r\r\nERROR\r\n", ""},
    {"ok_right_after_echo", "AT\rOK\r", ""},
    {"prompt", "AT+CMGS=23\r\r\n> ", ">"},
    {"send_result", "\r\n+CMGS: 17\r\n", "+CMGS:"},
    {"cms_error_when_expected", "\r\n+CMS ERROR: 500\r\n", "+CMS ERROR:"},
    {"cms_error", "AT+CPMS?\r\r\n+CMS ERROR: 500\r\n", ""},
    {"cme_error", "AT+CPIN?\r\r\n+CME ERROR: 10\r\n", ""},
    {"cme_error_in_words", "\r\n+CME ERROR: SIM PIN required\r\n", ""},
};

class ReadEndsAtOnce : public Transaction, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ReadEndsAtOnce, OnTheFinalResultOrTheExpectedText) {
    WriteCommand("AT\r");
    ASSERT_TRUE(pty_.Send(GetParam().answer));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port_.Read(20000, GetParam().expected), GetParam().answer);
    EXPECT_LT(Since(start), 5000ms);
    EXPECT_NE(Log().find(Line("Read", GetParam().answer)), std::string::npos) << Log();
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadEndsAtOnce, ::testing::ValuesIn(kEndsAtOnce),
                         [](const auto& info) { return std::string(info.param.name); });

const EndCase kRunsToTimeOut[] = {
    {"ok_without_leading_line_end", "OK\r\n", ""},
    {"cms_error_line_without_its_cr", "\r\n+CMS ERROR: 500", ""},
    {"prompt_not_expected", "\r\n> ", ""},
    {"no_line_end_ever", "garbage without any line end", ""},
    {"expected_text_never_comes", "\r\n+CMGS", "+CMGS:"},
    {"silence", "", ""},
};

class ReadRunsToTimeOut : public Transaction, public ::testing::WithParamInterface<EndCase> {};

// The deadline is the time-out rounded down to 10 ms: 305 ms waits 300 ms.
TEST_P(ReadRunsToTimeOut, AndAnswersWhatCame) {
    WriteCommand("AT\r");
    ASSERT_TRUE(pty_.Send(GetParam().answer));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port_.Read(305, GetParam().expected), GetParam().answer);
    EXPECT_GE(Since(start), 300ms);
    EXPECT_LT(Since(start), 2000ms);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadRunsToTimeOut, ::testing::ValuesIn(kRunsToTimeOut),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Transaction, UnderTenMillisecondsNoWaitAtAll) {
    WriteCommand("AT\r");
    ASSERT_TRUE(pty_.Send("\r\n+CSQ: 2"));
    ASSERT_TRUE(port_.WaitForReceived("+CSQ: 2"));
    for (int32_t timeout : {9, 0, -5}) {
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(port_.Read(timeout, "never"), timeout == 9 ? "\r\n+CSQ: 2" : "");
        EXPECT_LT(Since(start), 50ms);
    }
}

// Whatever arrives after a Read belongs to no command; the next Write throws it away, so a
// late answer is never taken for the next command's.
TEST_F(Transaction, WriteDiscardsWhatCameBetweenTransactions) {
    ASSERT_TRUE(pty_.Send("\r\nOK\r\n\r\nRING\r\n"));
    ASSERT_TRUE(port_.WaitForReceived("RING"));
    WriteCommand("AT+CSQ\r");
    ASSERT_TRUE(pty_.Send("\r\n+CSQ: 21,99\r\n\r\nOK\r\n"));
    EXPECT_EQ(port_.Read(5000, ""), "\r\n+CSQ: 21,99\r\n\r\nOK\r\n");
    EXPECT_EQ(port_.Read(9, ""), "") << "Read empties the buffer";
}

// The rest of an answer that came too late is let in and thrown away by the next command, so
// the next Read never takes it for the answer to its own command.
TEST_F(Transaction, LateRestOfAnAnswerIsNotTakenForTheNextOne) {
    const std::string storeSize = "\r\n+CPMS: \"SM\",1,30,\"SM\",1,30,\"SM\",1,30\r\n\r\nOK\r\n";
    WriteCommand("AT+CMGL=4\r");
    std::thread device([&] {
        pty_.Send("\r\n+CMGL: 1,0,,23\r\n");
        for (int piece = 0; piece < 20; ++piece) {
            std::this_thread::sleep_for(25ms);
            pty_.Send("0791947101670000");
        }
        pty_.Send("\r\n\r\nOK\r\n");
        if (pty_.ReceiveUntil("AT+CPMS?\r").find("AT+CPMS?\r") != std::string::npos) {
            pty_.Send(storeSize);
        }
    });
    EXPECT_EQ(port_.Read(100, "").find("OK"), std::string::npos) << "the listing is cut off";
    ASSERT_EQ(port_.Write("AT+CPMS?\r"), 1);
    EXPECT_EQ(port_.Read(5000, ""), storeSize);
    device.join();
}

TEST_F(Transaction, NulBytesAreDroppedFromBufferAndChunks) {
    WriteCommand("AT+CGMI\r");
    ASSERT_TRUE(pty_.Send(std::string("\0\r\nRev\0ovu\0\0\r\n\r\nOK\r\n\0", 21)));
    EXPECT_EQ(port_.Read(5000, ""), "\r\nRevovu\r\n\r\nOK\r\n");
    ASSERT_TRUE(port_.WaitForBursts(1));
    EXPECT_EQ(port_.Received(), "\r\nRevovu\r\n\r\nOK\r\n");
}

// Every byte value but NUL reaches the caller unchanged, whatever the device sends.
TEST_F(Transaction, BytesOfEveryValuePassUnchanged) {
    std::string all;
    for (int c = 1; c < 256; ++c) {
        all.push_back(static_cast<char>(c));
    }
    WriteCommand("AT\r");
    ASSERT_TRUE(pty_.Send(all + "\r\nOK\r\n"));
    EXPECT_EQ(port_.Read(5000, ""), all + "\r\nOK\r\n");
}

// A listing of a full store comes in many pieces, split anywhere, with pauses between; the
// final result may itself be cut in two.
TEST_F(Transaction, LongListingInManyPieces) {
    std::string listing;
    for (int index = 1; index <= 300; ++index) {
        listing += "\r\n+CMGL: " + std::to_string(index) +
                   ",1,,23\r\n0791947101670000040C9194711032547600005240111232044004D4F29C0E";
    }
    listing += "\r\n\r\nOK\r\n";
    WriteCommand("AT+CMGL=4\r");
    std::thread device([&] {
        size_t sizes[] = {1, 7, 64, 513, 3, 1024};
        for (size_t at = 0, i = 0; at < listing.size(); at += sizes[i++ % 6]) {
            pty_.Send(listing.substr(at, sizes[i % 6]));
            if (i % 50 == 0) {
                std::this_thread::sleep_for(2ms);
            }
        }
    });
    EXPECT_EQ(port_.Read(12000, ""), listing);
    device.join();
    for (const std::string& chunk : port_.Chunks()) {
        EXPECT_LE(chunk.size(), 512u);
    }
}

TEST_F(Transaction, FinalResultSplitAcrossPausesEndsOnItsLastByte) {
    WriteCommand("AT\r");
    std::thread device([&] {
        for (const char* piece : {"\r", "\nO", "K"}) {
            pty_.Send(piece);
            std::this_thread::sleep_for(30ms);
        }
        pty_.Send("\r\n");
    });
    auto start = std::chrono::steady_clock::now();
    std::string response = port_.Read(5000, "");
    EXPECT_GE(Since(start), 85ms);
    EXPECT_LT(Since(start), 2000ms);
    device.join();
    EXPECT_EQ(response.substr(0, 5), "\r\nOK\r");
}

// A device that does not stop sending cannot hold a transaction beyond its time-out, nor
// keep the channel from closing.
TEST_F(Transaction, FloodingDeviceEndsAtTheTimeOut) {
    WriteCommand("AT\r");
    std::atomic<bool> flooding{true};
    std::thread device([&] {
        std::string noise(4096, 'x');
        while (flooding && pty_.Send(noise)) {
        }
    });
    auto start = std::chrono::steady_clock::now();
    std::string response = port_.Read(500, "");
    EXPECT_GE(Since(start), 500ms);
    EXPECT_LT(Since(start), 3000ms);
    EXPECT_FALSE(response.empty());
    EXPECT_EQ(response.find_first_not_of('x'), std::string::npos);

    auto disconnecting = std::chrono::steady_clock::now();
    EXPECT_EQ(port_.Disconnect(), 1);
    EXPECT_LT(Since(disconnecting), 2000ms);
    flooding = false;
    device.join();
}

struct SecretCase {
    const char* name;
    std::string command;
    std::vector<std::string> echo;  // as the device sends it, in pieces
    std::string logged;
    std::vector<std::string> secrets;
};

const SecretCase kSecretCases[] = {
    {"pin", "AT+CPIN=\"1234\"\r", {"AT+CPIN=\"12", "34\"\r\r\nOK\r\n"}, "AT+CPIN=", {"1234"}},
    {"puk",
     "AT+CPIN=\"87654321\", \"4321\"\r",
     {"AT+CPIN=\"8765", "4321\", \"43", "21\"\r\r\nOK\r\n"},
     "AT+CPIN=",
     {"87654321", "\"4321\""}},
    {"new_pin",
     "AT+CPWD=\"SC\", 1111, 2222\r",
     {"AT+CPWD=\"SC\", 11", "11, 2222\r\r\nOK\r\n"},
     "AT+CPWD=",
     {"1111", "2222"}},
};

class PinMasking : public Transaction, public ::testing::WithParamInterface<SecretCase> {};

// PINs never reach the COM log: not in the Write line, not in the Read line, and not in the
// received chunks, even when the device's echo of the command comes cut into pieces.
TEST_P(PinMasking, KeepsPinsOutOfTheLog) {
    WriteCommand(GetParam().command);
    std::string answer;
    for (const std::string& piece : GetParam().echo) {
        answer += piece;
        ASSERT_TRUE(pty_.Send(piece));
        ASSERT_TRUE(port_.WaitForReceived(answer));
    }
    EXPECT_EQ(port_.Read(5000, ""), answer) << "the caller gets the response as it came";
    WriteCommand("AT\r");
    ASSERT_TRUE(pty_.Send("AT\r\r\nOK\r\n"));
    port_.Read(5000, "");
    ASSERT_TRUE(port_.WaitForReceived("AT\r\r\nOK\r\n"));

    std::string log = Log();
    EXPECT_NE(log.find(Line("Write", GetParam().logged)), std::string::npos) << log;
    EXPECT_NE(log.find(Line("Read", GetParam().logged + "\r\r\nOK\r\n")), std::string::npos) << log;
    for (const std::string& secret : GetParam().secrets) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
    }
    // Pieces of the echo would show the PIN in parts, one per line.
    size_t pinCommand = log.find(Line("Write", GetParam().logged));
    size_t nextCommand = log.find(Line("Write", "AT\r"), pinCommand);
    ASSERT_NE(nextCommand, std::string::npos) << log;
    EXPECT_EQ(log.substr(pinCommand, nextCommand - pinCommand).find("ReadBlock("),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(LineStart("ReadBlock", "AT\r")), std::string::npos)
        << "chunks are logged again after the PIN command\n"
        << log;
}

INSTANTIATE_TEST_SUITE_P(Cases, PinMasking, ::testing::ValuesIn(kSecretCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Transaction, ChunksAreLoggedWithAnEmptyLineAtTheEndOfEachBurst) {
    WriteCommand("AT\r");
    ASSERT_TRUE(pty_.Send("AT\r\r\nOK\r\n"));
    ASSERT_TRUE(port_.WaitForBursts(1));
    std::string log = Log();
    EXPECT_NE(log.find(Line("Write", "AT\r")), std::string::npos) << log;
    EXPECT_NE(log.find(LineStart("ReadBlock", "AT\r")), std::string::npos) << log;
    EXPECT_NE(log.find(Line("ReadBlock", "")), std::string::npos) << log;
}

}  // namespace
}  // namespace revovu::test
