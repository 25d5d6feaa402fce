/*
 * Passes bytes between a pty that a host opens through a link and a device's line, and damages
 * them as the current fault says. One thread runs Relay: host bytes go straight to the device,
 * while device bytes are queued in toHost_ with a due time and written by DeliverDue. Only fault_
 * and the wake pipe are touched from other threads while it runs, so the queue and counters need
 * no lock.
 */
#include "line_proxy.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace revovu::test {
namespace {

using Clock = std::chrono::steady_clock;

void MakeRaw(int fd) {
    termios raw{};
    if (tcgetattr(fd, &raw) == 0) {
        cfmakeraw(&raw);
        cfsetspeed(&raw, B115200);
        tcsetattr(fd, TCSANOW, &raw);
    }
}

int OpenRaw(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    }
    MakeRaw(fd);
    return fd;
}

// The descriptors are non-blocking, so a full buffer shows as EAGAIN; it then waits up to 100 ms
// for room and tries the same bytes again. A partial write goes on with the rest.
void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 100);
            continue;
        }
        if (written < 0) {
            return;  // the other side is gone; what it would have read is lost with it
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

// What is there to read; empty when nothing (or the other side has hung up).
std::string ReadSome(int fd) {
    char buffer[512];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
}

}  // namespace

LineProxy::LineProxy(const std::string& devicePath, std::string linkPath)
    : link_(std::move(linkPath)) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        throw std::runtime_error("no pty for the proxy");
    }
    const std::string slavePath = ptsname(master_);
    slave_ = OpenRaw(slavePath);
    device_ = OpenRaw(devicePath);
    fcntl(master_, F_SETFL, O_NONBLOCK);
    // A link left by an earlier run would make symlink fail.
    unlink(link_.c_str());
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0 || symlink(slavePath.c_str(), link_.c_str())) {
        throw std::runtime_error("cannot make the proxy's link " + link_);
    }
    // Started last, because the relay uses the descriptors and the pipe from its first pass.
    relay_ = std::thread([this] { Relay(); });
}

LineProxy::~LineProxy() {
    // The byte wakes a poll that may have no timeout. The descriptors are closed only after the
    // join, as the relay reads and writes them until it returns.
    WriteAll(wake_[1], "x");
    relay_.join();
    unlink(link_.c_str());
    for (int fd : {master_, slave_, device_, wake_[0], wake_[1]}) {
        close(fd);
    }
}

void LineProxy::Relay() {
    for (;;) {
        pollfd fds[3] = {{master_, POLLIN, 0}, {device_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        poll(fds, 3, PollTimeout());
        if (fds[2].revents != 0) {
            return;
        }
        if (fds[0].revents & POLLIN) {
            FromHost(ReadSome(master_));
        }
        if (fds[1].revents & POLLIN) {
            FromDevice(ReadSome(device_));
        } else if (fds[1].revents != 0) {
            // A hung-up line makes poll return at once each time, so without this pause the loop
            // would spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the device is gone
        }
        DeliverDue();
    }
}

void LineProxy::FromHost(std::string bytes) {
    const LineFault fault = fault_;
    if (fault == LineFault::kStopped) {
        return;
    }
    if (fault == LineFault::kFakeResult && bytes.find("AT+CMGS") != std::string::npos) {
        // Queued before the command is passed on, so it comes ahead of the device's own answer.
        // The command is recognised only when its name lies within one read.
        toHost_.push_back({Clock::now(), "\r\n+CMGS: 1\r\n\r\nOK\r\n"});
    }
    WriteAll(device_, bytes);
}

void LineProxy::FromDevice(std::string bytes) {
    const LineFault fault = fault_;
    if (fault == LineFault::kStopped) {
        return;
    }
    const auto due = Clock::now() + (fault == LineFault::kHold ? kHeldFor : Clock::duration{});
    toHost_.push_back({due, Damaged(bytes)});
}

// passed_ runs on from one read to the next and starts at 1 for the first byte: kDrop loses bytes
// 7, 14, 21, and kNoise adds one after 5, 10, 15, wherever the reads are split. The generator has
// a fixed seed, so the noise sequence repeats from run to run.
std::string LineProxy::Damaged(const std::string& bytes) {
    const LineFault fault = fault_;
    std::string out;
    for (char byte : bytes) {
        ++passed_;
        if (fault != LineFault::kDrop || passed_ % kDropEvery != 0) {
            out += byte;
        }
        if (fault == LineFault::kNoise && passed_ % kNoiseEvery == 0) {
            out += static_cast<char>(random_() & 0xff);
        }
    }
    if (const size_t prompt = out.find("> ");
        fault == LineFault::kNoPrompt && prompt != std::string::npos) {
        out.erase(prompt, 2);
    }
    return out;
}

// Looks at the front only, which keeps the bytes in order: after a switch from kHold to kNone, new
// chunks still wait behind a held one that is due later.
void LineProxy::DeliverDue() {
    while (!toHost_.empty() && toHost_.front().due <= Clock::now()) {
        WriteAll(master_, toHost_.front().bytes);
        toHost_.pop_front();
    }
}

// The -1 lets poll wait without end when nothing is queued. Otherwise it waits for the front
// chunk; one already overdue gives a negative time, which is raised to 0 so that it does not mean
// endless.
int LineProxy::PollTimeout() const {
    if (toHost_.empty()) {
        return -1;
    }
    const auto wait =
        std::chrono::duration_cast<std::chrono::milliseconds>(toHost_.front().due - Clock::now());
    return static_cast<int>(std::max<int64_t>(wait.count(), 0));
}

}  // namespace revovu::test
