/*
 * Drives a serial device through Linux ioctls: it opens and locks the line, sets its framing and
 * speed, and moves bytes without blocking in read or write. The descriptor is non-blocking, so
 * waiting happens in poll: WaitForInput before a Read, and inside Write until its deadline. A
 * second descriptor, an eventfd, lets Wake end a WaitForInput that has no input; it outlives Close
 * and goes with the object. Setup calls that fail leave the call and its reason in failure_, which
 * LineFailure::Text turns into a message with a hint.
 */
#include "platform/serial_line.h"

// termios2 (any baud rate through BOTHER) lives in the kernel's headers, which clash with
// <termios.h>; this file therefore uses the kernel's definitions only.
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <system_error>
#include <utility>

namespace revovu {
namespace {

constexpr std::string_view kComPrefix = "COM";

// Accepts COM in either case and a number from 1 up without leading zeros. Clearing bit 0x20 turns
// 'c' (0x63) into 'C' (0x43). "COM", "COM0", "COM03", "COM1x" and numbers too large for an int are
// all refused. The size test comes first so that the character after the prefix exists.
bool IsComName(std::string_view name, int& number) {
    if (name.size() <= kComPrefix.size() || name[kComPrefix.size()] == '0') {
        return false;
    }
    for (size_t i = 0; i < kComPrefix.size(); ++i) {
        if ((name[i] & ~0x20) != kComPrefix[i]) {
            return false;
        }
    }
    std::string_view digits = name.substr(kComPrefix.size());
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return error == std::errc() && end == digits.data() + digits.size() && number > 0;
}

// A negative descriptor fails before the ioctl and leaves errno as it was, which is why FailToRead
// looks at fd_ before it trusts errno.
bool ReadAttributes(int fd, termios2& attributes) {
    return fd >= 0 && ioctl(fd, TCGETS2, &attributes) == 0;
}

tcflag_t DataBitsFlag(int32_t dataBits) {
    switch (dataBits) {
        case 5:
            return CS5;
        case 6:
            return CS6;
        case 7:
            return CS7;
        // Only 8 gets here from Apply, since CanEncode has refused values outside 5 to 8.
        default:
            return CS8;
    }
}

int32_t DataBitsOf(tcflag_t cflag) {
    switch (cflag & CSIZE) {
        case CS5:
            return 5;
        case CS6:
            return 6;
        case CS7:
            return 7;
        default:
            return 8;
    }
}

tcflag_t ParityFlags(int32_t parity) {
    switch (parity) {
        case 1:
            return PARENB | PARODD;
        case 2:
            return PARENB;
        case 3:
            return PARENB | CMSPAR | PARODD;  // mark: the parity bit is always 1
        case 4:
            return PARENB | CMSPAR;  // space: always 0
        default:
            return 0;
    }
}

// The inverse of ParityFlags, so that Apply can compare what the driver reports with what was
// asked. PARODD with CMSPAR is mark (3), without it odd (1).
int32_t ParityOf(tcflag_t cflag) {
    if (!(cflag & PARENB)) {
        return 0;
    }
    bool odd = cflag & PARODD;
    if (cflag & CMSPAR) {
        return odd ? 3 : 4;
    }
    return odd ? 1 : 2;
}

// A UART sends one and a half stop bits for CSTOPB at five data bits and two otherwise, so
// 1.5 exists only with five data bits and 2 only with more.
bool StopBitsFit(const LineSettings& settings) {
    switch (settings.stopBits) {
        case 0:
            return true;
        case 1:
            return settings.dataBits == 5;
        case 2:
            return settings.dataBits != 5;
        default:
            return false;
    }
}

// CSTOPB alone does not tell 1.5 from 2 stop bits; the data bits decide. With CS5 it reads as 1
// (one and a half), with CS8 as 2.
int32_t StopBitsOf(tcflag_t cflag) {
    if (!(cflag & CSTOPB)) {
        return 0;
    }
    return (cflag & CSIZE) == CS5 ? 1 : 2;
}

// Guards Encode, whose helpers map unknown values to a default instead of failing. For example, 8
// data bits with stopBits 1 is refused here, as 1.5 stop bits need five data bits.
bool CanEncode(const LineSettings& settings) {
    return settings.baudRate > 0 && settings.dataBits >= 5 && settings.dataBits <= 8 &&
           settings.parity >= 0 && settings.parity <= 4 && StopBitsFit(settings);
}

// The Bxxx code of a standard rate, or BOTHER with the rate itself in c_ispeed/c_ospeed.
// Standard rates keep their code so that programs reading the line through the classic
// termios calls still see what it runs at.
tcflag_t BaudCode(int32_t baudRate) {
    static constexpr std::pair<int32_t, tcflag_t> kStandardRates[] = {
        {50, B50},           {75, B75},           {110, B110},         {134, B134},
        {150, B150},         {200, B200},         {300, B300},         {600, B600},
        {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
        {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
        {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
        {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
        {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
        {3500000, B3500000}, {4000000, B4000000},
    };
    for (auto [rate, code] : kStandardRates) {
        if (rate == baudRate) {
            return code;
        }
    }
    return BOTHER;
}

// Clears each field before setting it, since the values are not single bits: CS5 is 0 and would
// otherwise leave the old size in place. 9600 baud, 7 data bits, parity 2 and stopBits 0 give
// B9600 | CS7 | PARENB. Other flags, such as those MakeRaw set, stay as they are.
void Encode(const LineSettings& settings, termios2& attributes) {
    tcflag_t& cflag = attributes.c_cflag;
    // Input speed 0 in CIBAUD means: the same as the output speed.
    cflag &= ~(CBAUD | (CBAUD << IBSHIFT) | CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    cflag |= BaudCode(settings.baudRate) | DataBitsFlag(settings.dataBits) |
             ParityFlags(settings.parity) | (settings.stopBits ? CSTOPB : 0);
    attributes.c_ispeed = static_cast<speed_t>(settings.baudRate);
    attributes.c_ospeed = static_cast<speed_t>(settings.baudRate);
}

// The baud rate is left out on purpose: a driver may report the nearest rate it can reach, and
// that does not count as a refusal.
bool SameFraming(const LineSettings& a, const LineSettings& b) {
    return a.dataBits == b.dataBits && a.parity == b.parity && a.stopBits == b.stopBits;
}

bool IsHangUpError(int error) {
    return error == EIO || error == ENXIO || error == ENODEV;
}

// What a person can do about the usual reasons a line does not open; empty for the others.
std::string_view HintFor(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "the user needs to be in the dialout group (usermod -aG dialout USER, then "
                   "log in again)";
        case EBUSY:
        case EWOULDBLOCK:
            return "another program holds the line; ModemManager, where installed, grabs "
                   "modems: stop it (systemctl stop ModemManager) or mark the device with "
                   "ID_MM_DEVICE_IGNORE=1";
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return "is the device plugged in? USB names change after a replug, the links in "
                   "/dev/serial/by-id/ do not";
        default:
            return {};
    }
}

}  // namespace

// COM ports count from 1 and ttyS devices from 0, so "com3" becomes /dev/ttyS2. An absolute path
// is kept, and any other name is taken below /dev: "ttyUSB0" becomes /dev/ttyUSB0.
std::string DevicePathForPort(std::string_view portName) {
    int number = 0;
    if (IsComName(portName, number)) {
        return "/dev/ttyS" + std::to_string(number - 1);
    }
    if (portName.starts_with('/')) {
        return std::string(portName);
    }
    return "/dev/" + std::string(portName);
}

// An empty call means that nothing has failed. Error 0 marks a failure found by this class rather
// than by the system, so the stored reason stands in for the system's message.
std::string LineFailure::Text() const {
    if (call.empty()) {
        return {};
    }
    std::string text = call + ": " + (error != 0 ? std::generic_category().message(error) : reason);
    if (const std::string_view hint = HintFor(error); !hint.empty()) {
        text += "; " + std::string(hint);
    }
    return text;
}

SerialLine::~SerialLine() {
    Close();
    if (wakeFd_ >= 0) {
        close(wakeFd_);
    }
}

// Has to run before WaitForInput, which looks for the eventfd only on entry. Further calls keep
// the same descriptor. EFD_NONBLOCK lets ClearWake return at once when no wake is pending.
bool SerialLine::PrepareWakeup() {
    if (wakeFd_ < 0) {
        wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    return wakeFd_ >= 0 || Fail("eventfd", errno);
}

// Returns false in every case, so a caller can record the failure and return it in one statement.
bool SerialLine::Fail(std::string call, int error, std::string reason) {
    failure_ = LineFailure{std::move(call), error, std::move(reason)};
    return false;
}

std::string SerialLine::Call(std::string_view request) const {
    return "ioctl(" + (path_.empty() ? std::string() : path_ + ", ") + std::string(request) + ")";
}

bool SerialLine::Open(const std::string& path) {
    Close();
    failure_ = {};
    if (path.find('\0') != std::string::npos) {
        return Fail("open", 0, "the path holds a NUL byte");  // would open a shorter path
    }
    path_ = path;
    // O_NONBLOCK keeps open from waiting for a carrier and makes Read and Write see EAGAIN instead
    // of blocking. O_NOCTTY keeps the line from becoming the process's controlling terminal, whose
    // hang-up would signal it.
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return Fail("open(" + path + ")", errno);
    }
    termios2 attributes{};
    // flock is what keeps other openers out across processes (root ignores TIOCEXCL).
    if (!ReadAttributes(fd, attributes)) {
        // Saved first, because close may change errno. Reading the attributes also turns away
        // files that are not terminals.
        const int error = errno;
        close(fd);
        return Fail(Call("TCGETS2"), error);
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        return Fail("flock(" + path + ", LOCK_EX|LOCK_NB)", error);
    }
    ioctl(fd, TIOCEXCL);
    // Set only once every check has passed, so a failed Open leaves the line closed.
    fd_ = fd;
    return true;
}

void SerialLine::Close() {
    if (fd_ < 0) {
        return;
    }
    // Exclusive mode belongs to the tty, not to this descriptor: give it up before closing
    // so a later open (ours or another program's) is not refused.
    ioctl(fd_, TIOCNXCL);
    close(fd_);
    fd_ = -1;
}

// Makes bytes pass unchanged in both directions: no echo, line editing, signals, character
// translation or flow control. CLOCAL ignores the carrier signal and CREAD turns the receiver on.
// Speed and framing are not touched; Apply sets those.
bool SerialLine::MakeRaw() {
    failure_ = {};
    termios2 attributes{};
    if (!ReadAttributes(fd_, attributes)) {
        return FailToRead();
    }
    attributes.c_iflag &=
        ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
    attributes.c_oflag &= ~OPOST;
    attributes.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    attributes.c_cflag |= CREAD | CLOCAL;
    attributes.c_cflag &= ~CRTSCTS;
    // VMIN 1 makes an empty non-blocking read fail with EAGAIN, so that a read of 0 bytes
    // means the line has hung up.
    attributes.c_cc[VMIN] = 1;
    attributes.c_cc[VTIME] = 0;
    return ioctl(fd_, TCSETS2, &attributes) == 0 || Fail(Call("TCSETS2"), errno);
}

bool SerialLine::Apply(const LineSettings& settings) {
    failure_ = {};
    termios2 previous{};
    if (!CanEncode(settings)) {
        return Fail(Call("TCSETS2"), 0, "not tried, no serial line takes these settings");
    }
    if (!ReadAttributes(fd_, previous)) {
        return FailToRead();
    }
    // Starts from the current attributes so that raw mode survives, while previous stays intact
    // for the way back.
    termios2 attributes = previous;
    Encode(settings, attributes);
    if (ioctl(fd_, TCSETS2, &attributes) != 0) {
        return Fail(Call("TCSETS2"), errno);
    }
    // A driver may drop what it cannot do and still report success (a pseudo-terminal keeps
    // 8 data bits and no parity whatever it is told); then the line goes back to what it had.
    std::optional<LineSettings> applied = Current();
    // Kept before the restoring ioctl below, which may overwrite errno.
    const int readError = errno;
    if (!applied || applied->baudRate <= 0 || !SameFraming(*applied, settings)) {
        ioctl(fd_, TCSETS2, &previous);
        return applied ? Fail(Call("TCSETS2"), 0, "the line kept other settings")
                       : Fail(Call("TCGETS2"), readError);
    }
    return true;
}

bool SerialLine::FailToRead() {
    return fd_ < 0 ? Fail(Call("TCGETS2"), 0, "the line is not open")
                   : Fail(Call("TCGETS2"), errno);
}

std::optional<LineSettings> SerialLine::Current() const {
    termios2 attributes{};
    if (!ReadAttributes(fd_, attributes)) {
        return std::nullopt;
    }
    LineSettings settings;
    settings.baudRate = static_cast<int32_t>(attributes.c_ospeed);
    settings.dataBits = DataBitsOf(attributes.c_cflag);
    settings.parity = ParityOf(attributes.c_cflag);
    settings.stopBits = StopBitsOf(attributes.c_cflag);
    return settings;
}

bool SerialLine::SetDtr(bool raised) {
    int bits = TIOCM_DTR;
    // ENOTTY counts as success: a terminal without modem control lines, such as a pseudo-terminal,
    // has no DTR to set.
    if (ioctl(fd_, raised ? TIOCMBIS : TIOCMBIC, &bits) == 0 || errno == ENOTTY) {
        return true;
    }
    return Fail(Call(raised ? "TIOCMBIS" : "TIOCMBIC"), errno);
}

// Drops both the input not yet read and the output not yet sent.
void SerialLine::Purge() {
    if (fd_ >= 0) {
        ioctl(fd_, TCFLSH, TCIOFLUSH);
    }
}

// Blocks without a time limit until there is input, a hang-up or a wake; a signal just restarts
// the wait. Input and hungUp can both be set, when bytes are still waiting on a line that has
// gone. Without an eventfd only the first entry is polled, and woken stays false because its
// revents starts at 0.
SerialLine::Readiness SerialLine::WaitForInput() const {
    Readiness readiness;
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    nfds_t count = wakeFd_ >= 0 ? 2 : 1;
    while (poll(fds, count, -1) < 0) {
        if (errno != EINTR) {
            readiness.hungUp = true;
            return readiness;
        }
    }
    readiness.input = fds[0].revents & POLLIN;
    readiness.hungUp = fds[0].revents & (POLLHUP | POLLERR | POLLNVAL);
    readiness.woken = fds[1].revents & POLLIN;
    return readiness;
}

// Adds 1 to the eventfd's counter, which takes writes of eight bytes. The counter stays readable
// until ClearWake, so a Wake that comes before the wait is not lost.
bool SerialLine::Wake() {
    uint64_t one = 1;
    return wakeFd_ >= 0 && write(wakeFd_, &one, sizeof one) == sizeof one;
}

// One read sets the counter back to 0, so several wakes merge into one. Without it the next
// WaitForInput would return at once.
void SerialLine::ClearWake() {
    uint64_t count = 0;
    if (wakeFd_ >= 0) {
        [[maybe_unused]] ssize_t ignored = read(wakeFd_, &count, sizeof count);
    }
}

SerialLine::ReadResult SerialLine::Read(char* buffer, size_t maximum) {
    if (fd_ < 0) {
        return {0, ReadStatus::HungUp, 0};
    }
    if (maximum == 0) {
        // Answered here because read would return 0 for an empty buffer, which below means a
        // hang-up.
        return {};
    }
    ssize_t count = read(fd_, buffer, maximum);
    if (count > 0) {
        return {static_cast<size_t>(count), ReadStatus::Data, 0};
    }
    // A count of 0 means a hang-up only because MakeRaw set VMIN to 1; call that before relying on
    // it.
    if (count == 0 || IsHangUpError(errno)) {
        return {0, ReadStatus::HungUp, 0};
    }
    if (errno == EAGAIN || errno == EINTR) {
        return {};
    }
    return {0, ReadStatus::Failed, errno};
}

// Sends everything or returns false, and part of the bytes may have gone out by then. The deadline
// covers the whole call rather than each chunk, and is looked at only when the line takes no more,
// so even a zero timeout gets one attempt. On a closed line only an empty write succeeds.
bool SerialLine::Write(std::string_view bytes, std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    while (fd_ >= 0 && !bytes.empty()) {
        ssize_t written = write(fd_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<size_t>(written));
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd fd = {fd_, POLLOUT, 0};
        // Less than a millisecond left rounds down to 0 and counts as expired. If poll is
        // interrupted or reports an error on the line, the loop goes back to write, which then
        // succeeds or gives the reason in errno.
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) == 0) {
            return false;
        }
    }
    return bytes.empty();
}

}  // namespace revovu
