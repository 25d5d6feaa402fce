// Read for answers whose length the caller cannot know, such as the listing of a store: a
// time-out of silence within a bound for the whole, and the text-mode listing whose lines may
// look like final results.
#include <atomic>
#include <thread>

#include "serial_fixture.h"

namespace revovu::test {
namespace {

using namespace std::chrono_literals;

class LongAnswer : public SerialChannelTest {
  protected:
    void SetUp() override { ConnectPort(); }

    void WriteCommand(const std::string& command) {
        ASSERT_EQ(port_.Write(command), 1);
        ASSERT_EQ(pty_.ReceiveUntil(command), command);
    }
};

// An answer whose length the caller cannot know (a listing) may take as long as it keeps
// coming: its time-out is one of silence. The whole wait keeps a bound all the same.
TEST_F(LongAnswer, SilenceTimeOutRunsWhileTheAnswerKeepsComing) {
    WriteCommand("AT+CMGL=4\r");
    std::string listing;
    std::thread device([&] {
        for (int index = 1; index <= 12; ++index) {
            std::string record = "\r\n+CMGL: " + std::to_string(index) + ",1,,23\r\n0791";
            pty_.Send(record);
            listing += record;
            std::this_thread::sleep_for(50ms);
        }
        pty_.Send("\r\n\r\nOK\r\n");
    });
    std::string response = port_.Read(ReadTime{5000, 200}, ResponseRule{});
    device.join();
    EXPECT_EQ(response, listing + "\r\n\r\nOK\r\n");
}

TEST_F(LongAnswer, SilenceEndsTheWait) {
    WriteCommand("AT+CMGL=4\r");
    std::thread device([&] {
        for (const char* piece : {"\r\n+CMGL: 1,1,,23", "\r\n0791", "9471"}) {
            pty_.Send(piece);
            std::this_thread::sleep_for(50ms);
        }
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port_.Read(ReadTime{5000, 200}, ResponseRule{}), "\r\n+CMGL: 1,1,,23\r\n07919471");
    EXPECT_GE(Since(start), 300ms);
    EXPECT_LT(Since(start), 2000ms);
    device.join();
}

TEST_F(LongAnswer, WholeTimeBoundsAnAnswerThatNeverFallsSilent) {
    WriteCommand("AT+CMGL=4\r");
    std::atomic<bool> trickling{true};
    std::thread device([&] {
        while (trickling && pty_.Send("x")) {
            std::this_thread::sleep_for(20ms);
        }
    });
    auto start = std::chrono::steady_clock::now();
    std::string response = port_.Read(ReadTime{600, 200}, ResponseRule{});
    EXPECT_GE(Since(start), 600ms);
    EXPECT_LT(Since(start), 3000ms);
    trickling = false;
    device.join();
    EXPECT_FALSE(response.empty());
}

// In a text-mode listing the line after a header is message text, even "OK", however long the
// device pauses after it; a later "OK" line ends the listing once nothing follows it.
TEST_F(LongAnswer, TextListingGoesOnPastAnOkLineOfText) {
    const std::string first = "\r\n+CMGL: 1,\"REC READ\",\"+4930\",,\r\nOK\r\n";
    const std::string rest =
        "+CMGL: 2,\"REC READ\",\"+4930\",,\r\nIs it\r\nOK\r\nfor you?\r\n\r\nOK\r\n";
    WriteCommand("AT+CMGL=\"ALL\"\r");
    std::thread device([&] {
        pty_.Send(first);
        std::this_thread::sleep_for(500ms);
        for (char c : rest) {
            pty_.Send(std::string(1, c));
            std::this_thread::sleep_for(1ms);
        }
    });
    const ResponseRule listing{.expected = {}, .echo = {}, .textListing = true};
    EXPECT_EQ(port_.Read(ReadTime{5000, 0}, listing), first + rest);
    device.join();
}

}  // namespace
}  // namespace revovu::test
