/*
 * Checks how port names become device paths and how SerialLine opens, locks, configures, reads,
 * wakes and reports failures. Where a live line is needed, it opens the slave side of a PtyPair
 * while the test holds the master, so sent bytes or a closed master stand in for the device. Tests
 * that pass data switch the line to raw mode after Open and before the bytes are sent. Failures
 * are compared through lastFailure, which a later success on the same object clears.
 */
#include "platform/serial_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "pty_pair.h"

namespace revovu {
namespace {

struct PathCase {
    const char* name;
    const char* port;
    const char* path;
};

// COM numbers count from 1 and ttyS numbers from 0, so COM12 becomes /dev/ttyS11. A name that does
// not fit the pattern exactly (number 0, leading zero, trailing text, a number too large) is taken
// as a file name under /dev, with its case kept. An absolute path stays as it is.
const PathCase kPathCases[] = {
    {"com1", "COM1", "/dev/ttyS0"},
    {"com12", "COM12", "/dev/ttyS11"},
    {"lower_case_com", "com3", "/dev/ttyS2"},
    {"com0_is_a_plain_name", "COM0", "/dev/COM0"},
    {"leading_zero_is_a_plain_name", "COM01", "/dev/COM01"},
    {"com_without_number", "COM", "/dev/COM"},
    {"com_with_suffix", "COM1x", "/dev/COM1x"},
    {"huge_number", "COM99999999999999999999", "/dev/COM99999999999999999999"},
    {"usb_name", "ttyUSB0", "/dev/ttyUSB0"},
    {"absolute_path", "/dev/serial/by-id/usb-modem-if00", "/dev/serial/by-id/usb-modem-if00"},
};

class DevicePathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(DevicePathTest, Maps) {
    EXPECT_EQ(DevicePathForPort(GetParam().port), GetParam().path);
}

// The name becomes part of the test's name, so it must be unique in the table and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DevicePathTest, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SerialLine, OpensOnlyTerminals) {
    // The process id keeps test processes running at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("revovu-line-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "file") << "not a tty";
    // Nobody has the other end of this FIFO open, so an Open that waited for a partner would hang
    // here instead of failing.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    test::PtyPair pty;  // a live terminal, named with a NUL and more after it
    // The explicit length 2 keeps the NUL and the x. Cut at the NUL, the last path would name the
    // live terminal and open, so the refusal shows that the whole string is looked at.
    for (std::string path : {(dir / "missing").string(), dir.string(), (dir / "file").string(),
                             (dir / "fifo").string(), std::string("/dev/null"), std::string(),
                             pty.slavePath() + std::string("\0x", 2)}) {
        SerialLine line;
        EXPECT_FALSE(line.Open(path)) << path;
        EXPECT_FALSE(line.IsOpen()) << path;
    }
    std::filesystem::remove_all(dir);
}

// A failed open says, in Linux terms, which call failed and why, so a person can act on it;
// for the usual causes it says what to do.
TEST(SerialLine, AFailedOpenNamesTheCallAndItsError) {
    auto dir = std::filesystem::temp_directory_path() / ("revovu-why-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "file") << "not a tty";
    test::PtyPair pty;
    SerialLine holder;
    // Stays open through the loop below, so that the last case finds the terminal locked.
    ASSERT_TRUE(holder.Open(pty.slavePath()));
    struct Case {
        std::string path;
        int error;
        std::string text;
        std::string hint;  // empty: none follows
    };
    // The cases fail at successive calls: the missing path and the directory at open, the plain
    // file at the terminal ioctl, and the held terminal, which passes both, at flock.
    const Case cases[] = {
        {(dir / "missing").string(), ENOENT,
         "open(" + (dir / "missing").string() + "): No such file or directory", "plugged in"},
        {dir.string(), EISDIR, "open(" + dir.string() + "): Is a directory", ""},
        {(dir / "file").string(), ENOTTY,
         "ioctl(" + (dir / "file").string() + ", TCGETS2): Inappropriate ioctl for device", ""},
        {pty.slavePath(), EWOULDBLOCK,
         "flock(" + pty.slavePath() + ", LOCK_EX|LOCK_NB): Resource temporarily unavailable",
         "ModemManager"},
    };
    for (const Case& c : cases) {
        SerialLine line;
        EXPECT_FALSE(line.Open(c.path)) << c.path;
        EXPECT_EQ(line.lastFailure().error, c.error) << c.path;
        const std::string text = line.lastFailure().Text();
        if (c.hint.empty()) {
            EXPECT_EQ(text, c.text);
        } else {
            // The hint follows the error after "; ". Just a key word of it is checked, so its
            // wording may change.
            EXPECT_TRUE(text.starts_with(c.text + "; ")) << text;
            EXPECT_THAT(text, ::testing::HasSubstr(c.hint));
        }
    }
    // This path is refused before any system call, so the text carries no errno wording. The same
    // object is used again below, to show that its failure does not outlive a successful Open.
    SerialLine line;
    EXPECT_FALSE(line.Open(pty.slavePath() + std::string("\0x", 2)));
    EXPECT_EQ(line.lastFailure().Text(), "open: the path holds a NUL byte");
    // Gives up the lock; until then the Open below would fail like the last case in the table.
    holder.Close();
    EXPECT_TRUE(line.Open(pty.slavePath()));
    EXPECT_EQ(line.lastFailure().Text(), "") << "a success clears the failure";
    std::filesystem::remove_all(dir);
}

// The causes a person can act on get a hint after the error; the tests run as root, whom no
// permission stops, so those are shown on the record itself.
TEST(SerialLine, UsualCausesOfAFailedOpenCarryAHint) {
    const std::pair<int, const char*> cases[] = {
        {EACCES, "Permission denied; the user needs to be in the dialout group"},
        {EPERM, "Operation not permitted; the user needs to be in the dialout group"},
        {EBUSY, "Device or resource busy; another program holds the line; ModemManager"},
        {ENODEV, "No such device; is the device plugged in?"},
        {ENXIO, "No such device or address; is the device plugged in?"},
        {EIO, "Input/output error"},
    };
    for (const auto& [error, text] : cases) {
        const LineFailure failure{"open(/dev/ttyUSB9)", error, {}};
        EXPECT_THAT(failure.Text(),
                    ::testing::StartsWith(std::string("open(/dev/ttyUSB9): ") + text))
            << error;
    }
    // The prefix match above would let a hint after EIO pass; the exact comparison shows that none
    // follows.
    EXPECT_EQ((LineFailure{"open(/dev/ttyUSB9)", EIO, {}}).Text(),
              "open(/dev/ttyUSB9): Input/output error");
}

// The lock is what keeps a second opener out, within the process and across processes;
// closing gives the line free again.
TEST(SerialLine, OpenIsExclusive) {
    test::PtyPair pty;
    SerialLine first;
    ASSERT_TRUE(first.Open(pty.slavePath()));
    SerialLine second;
    EXPECT_FALSE(second.Open(pty.slavePath()));

    // The child inherits first's descriptor, but its own Open makes a new open file description,
    // and flock locks conflict between descriptions even for the same file.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SerialLine other;
        // Leaves without running the test framework's exit handlers a second time. Status 0 means
        // that the line was refused, as it should be.
        _exit(other.Open(pty.slavePath()) ? 1 : 0);
    }
    int status = 0;
    // The child has to be gone before first closes: its inherited descriptor shares the lock, and
    // closing one copy does not release a flock lock while another is open.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another process opened it";

    first.Close();
    EXPECT_TRUE(second.Open(pty.slavePath()));
}

struct SettingsCase {
    const char* name;
    // In order: baud rate, data bits, parity, stop bits. The last two are codes: stop bits 1 means
    // one and a half, 2 means two.
    LineSettings settings;
    bool accepted;
    const char* why = "";  // after the call, when refused
};

// Two kinds of refusal: settings the terminal was given but did not keep, and settings turned down
// before it was asked.
constexpr const char* kDropped = "the line kept other settings";
constexpr const char* kNoSuchFraming = "not tried, no serial line takes these settings";

// A pseudo-terminal takes any baud rate and stop bits but keeps 8 data bits and no parity
// whatever it is told: what it does not take must be refused, not reported as done.
const SettingsCase kSettingsCases[] = {
    {"default", {9600, 8, 0, 0}, true},
    {"fast_two_stop", {115200, 8, 0, 2}, true},
    {"non_standard_baud", {250000, 8, 0, 0}, true},
    {"slow_two_stop", {300, 8, 0, 2}, true},
    {"parity_the_line_drops", {9600, 8, 2, 0}, false, kDropped},
    {"mark_parity_the_line_drops", {19200, 8, 3, 0}, false, kDropped},
    {"data_bits_the_line_drops", {57600, 7, 0, 0}, false, kDropped},
    {"one_and_a_half_stop_with_eight_bits", {9600, 8, 0, 1}, false, kNoSuchFraming},
    {"two_stop_with_five_bits", {9600, 5, 0, 2}, false, kNoSuchFraming},
    {"nine_data_bits", {9600, 9, 0, 0}, false, kNoSuchFraming},
    {"four_data_bits", {9600, 4, 0, 0}, false, kNoSuchFraming},
    {"parity_five", {9600, 8, 5, 0}, false, kNoSuchFraming},
    {"negative_parity", {9600, 8, -2, 0}, false, kNoSuchFraming},
    {"stop_bits_three", {9600, 8, 0, 3}, false, kNoSuchFraming},
    {"zero_baud", {0, 8, 0, 0}, false, kNoSuchFraming},
    {"negative_baud", {-300, 8, 0, 0}, false, kNoSuchFraming},
};

class LineSettingsTest : public ::testing::TestWithParam<SettingsCase> {};

// A refused setting leaves the line as it was, and says why.
TEST_P(LineSettingsTest, AppliesAndReadsBack) {
    test::PtyPair pty;
    SerialLine line;
    ASSERT_TRUE(line.Open(pty.slavePath()));
    ASSERT_TRUE(line.MakeRaw());
    // Gives a known starting point, which the comparison with before relies on.
    ASSERT_TRUE(line.Apply(LineSettings{}));
    const LineSettings& wanted = GetParam().settings;
    EXPECT_EQ(line.Apply(wanted), GetParam().accepted);
    const LineSettings before;
    // A refusal must undo the parts that did take. With 57600 baud and 7 data bits the
    // pseudo-terminal would accept the rate and drop the 7, yet the starting settings have to be
    // read back.
    EXPECT_EQ(*line.Current(), GetParam().accepted ? wanted : before);
    const std::string call = "ioctl(" + pty.slavePath() + ", TCSETS2): ";
    EXPECT_EQ(line.lastFailure().Text(), GetParam().accepted ? "" : call + GetParam().why);
}

INSTANTIATE_TEST_SUITE_P(Cases, LineSettingsTest, ::testing::ValuesIn(kSettingsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SerialLine, RawModeKeepsEveryByte) {
    test::PtyPair pty;
    SerialLine line;
    ASSERT_TRUE(line.Open(pty.slavePath()));
    ASSERT_TRUE(line.MakeRaw());
    std::string all;
    // Includes the bytes a terminal outside raw mode acts on, such as 0x03 (interrupt), 0x04 (end
    // of file), 0x0D (turned into a line feed) and 0x11 and 0x13 (flow control).
    for (int c = 0; c < 256; ++c) {
        all.push_back(static_cast<char>(c));
    }
    ASSERT_TRUE(pty.Send(all));
    std::string received;
    char buffer[512];
    // One read may bring just part of the 256 bytes, so the loop appends by count until all have
    // come.
    while (received.size() < all.size() && line.WaitForInput().input) {
        received.append(buffer, line.Read(buffer, sizeof buffer).count);
    }
    EXPECT_EQ(received, all);
    // Nothing echoed back to the device.
    EXPECT_EQ(pty.ReceiveUntil("never", std::chrono::milliseconds(50)), "");
}

TEST(SerialLine, HangUpIsReported) {
    test::PtyPair pty;
    SerialLine line;
    ASSERT_TRUE(line.Open(pty.slavePath()));
    ASSERT_TRUE(line.MakeRaw());
    // Closing the master hangs up the slave. Waiting, reading and writing must each notice it in
    // their own way: a flag, a status and a false result.
    pty.CloseMaster();
    EXPECT_TRUE(line.WaitForInput().hungUp);
    char buffer[16];
    EXPECT_EQ(line.Read(buffer, sizeof buffer).status, SerialLine::ReadStatus::HungUp);
    EXPECT_FALSE(line.Write("AT\r", std::chrono::milliseconds(100)));
}

TEST(SerialLine, WakeReleasesTheWaiter) {
    test::PtyPair pty;
    SerialLine line;
    ASSERT_TRUE(line.PrepareWakeup());
    ASSERT_TRUE(line.Open(pty.slavePath()));
    ASSERT_TRUE(line.MakeRaw());
    // Wakes before anyone waits: the wake must be kept for the next WaitForInput, or that call
    // would have nothing to end it.
    ASSERT_TRUE(line.Wake());
    SerialLine::Readiness readiness = line.WaitForInput();
    EXPECT_TRUE(readiness.woken);
    EXPECT_FALSE(readiness.input);
    // Takes back the wake, so that the second wait ends through the byte alone and does not report
    // the old wake again.
    line.ClearWake();
    ASSERT_TRUE(pty.Send("x"));
    readiness = line.WaitForInput();
    EXPECT_FALSE(readiness.woken);
    EXPECT_TRUE(readiness.input);
}

}  // namespace
}  // namespace revovu
