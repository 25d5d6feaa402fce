/*
 * Runs the simulated modem in one poll loop over a signal descriptor, the pty and the control
 * socket. Bytes from the host go to the Modem, which replies through Echo, Answer and Push; these
 * queue the bytes with a due time, and Run() writes them at the top of a later round. Control
 * requests drive the same Modem through OnControl. Once a hang-up is due, the loop polls in short
 * steps until the host has read the last answer, then ends or replugs.
 */
#include "sim_server.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "sms_json.h"

namespace revovu::sim {
namespace {

int OpenSignalFd() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    // Without the block, either signal would still end the process by its default action and never
    // be read from the descriptor.
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    int fd = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd < 0) {
        throw std::runtime_error(std::string("cannot watch for signals: ") + std::strerror(errno));
    }
    return fd;
}

}  // namespace

// Members are built in the order the class declares them. The modem is given the recorder and this
// object as its output, so recorder_ and output_ must stay declared before modem_. The options are
// held by reference and have to outlive the server.
SimServer::SimServer(const SimOptions& options)
    : options_(options),
      recorder_(options.recordFile),
      output_(options.baud),
      modem_(options, *this, recorder_),
      pty_(options.link),
      control_(options.controlSocket,
               [this](const nlohmann::json& request) { return OnControl(request); }),
      signalFd_(OpenSignalFd()) {
    if (!options.inboxFile.empty()) {
        LoadInbox(options.inboxFile, modem_.smsStore("SM"));
    }
    if (!options.phonebookFile.empty()) {
        LoadPhonebook(options.phonebookFile, modem_.phonebook("SM"));
    }
}

SimServer::~SimServer() {
    if (signalFd_ >= 0) {
        close(signalFd_);
    }
}

void SimServer::Echo(std::string_view bytes) {
    output_.Add(bytes, Clock::now());
}

// Nothing sleeps here: the delay becomes a due time that PollTimeoutMs() turns into the length of
// the wait, so signals and control requests are still served meanwhile.
void SimServer::Answer(std::string_view bytes) {
    output_.Add(bytes, Clock::now() + std::chrono::milliseconds(options_.delayMs));
}

void SimServer::Push(std::string_view bytes) {
    output_.Add(bytes, Clock::now());
}

// The first key found decides, so a request with both "cmt" and "store" is handled as "cmt". The
// JSON parsers throw on bad fields, and the exception passes through to the caller.
nlohmann::json SimServer::OnControl(const nlohmann::json& request) {
    if (request.contains("cmt")) {
        modem_.DeliverIndication(SmsFromJson(request["cmt"]));
        return {{"ok", true}};
    }
    if (request.contains("store")) {
        const auto& message = request["store"];
        auto index = modem_.DeliverToStore(SmsFromJson(message), IndexFromJson(message),
                                           request.value("notify", true));
        if (!index) {
            return {{"ok", false}, {"error", "no free place in the message store"}};
        }
        return {{"ok", true}, {"index", *index}};
    }
    if (request.contains("report")) {
        auto index = modem_.DeliverStatusReport(StatusReportFromJson(request["report"]));
        return index ? nlohmann::json{{"ok", true}, {"index", *index}}
                     : nlohmann::json{{"ok", true}};
    }
    if (request.contains("restart")) {
        modem_.Restart();
        return {{"ok", true}};
    }
    return {{"ok", false},
            {"error", "unknown request: expected \"cmt\", \"store\", \"report\" or \"restart\""}};
}

// False makes Run() end with status 1; EAGAIN and EINTR count as success with nothing read. One
// call takes at most 4096 bytes and the rest keeps POLLIN raised, so the modem may get a command
// line in pieces.
bool SimServer::ReadFromHost() {
    char buffer[4096];
    ssize_t count = read(pty_.masterFd(), buffer, sizeof buffer);
    if (count < 0) {
        return errno == EAGAIN || errno == EINTR;
    }
    if (count == 0) {
        return false;
    }
    modem_.Receive(std::string_view(buffer, static_cast<size_t>(count)));
    return true;
}

// Closing the pty throws away what the host has not read; a modem's last answer is on the
// wire before it drops the line, so the hang-up waits for the host to read it (a while).
bool SimServer::ReadyToHangUp() {
    if (!modem_.HangupDue() || !output_.empty()) {
        return false;
    }
    auto now = Clock::now();
    if (!hangupDeadline_) {
        hangupDeadline_ = now + std::chrono::seconds(2);
        // The pty hands written bytes to the host's side a moment later: until then they
        // are not counted as unread.
        hangupSettled_ = now + std::chrono::milliseconds(50);
    }
    // The deadline of two seconds covers a host that never reads. It is set once, on the first
    // call that finds the hang-up due, and not moved by later calls.
    return (now >= hangupSettled_ && pty_.UnreadByHost() == 0) || now > *hangupDeadline_;
}

// Signals and control requests wait meanwhile, as they would for a device being plugged in.
void SimServer::Replug() {
    std::this_thread::sleep_for(std::chrono::milliseconds(options_.replugAfterMs));
    modem_.Replugged();
    pty_.Reopen();
    // Ends the 10 ms polling and gives the next hang-up a fresh deadline.
    hangupDeadline_.reset();
}

int SimServer::PollTimeoutMs() const {
    if (hangupDeadline_) {
        return 10;
    }
    // Blocked output is left out because POLLOUT wakes the loop for it; its due time may be past,
    // which would make the timeout 0 and the loop spin.
    auto due = output_.blocked() ? std::nullopt : output_.NextDue();
    if (auto report = modem_.NextReportDue(); report && (!due || *report < *due)) {
        due = report;
    }
    if (!due) {
        return -1;
    }
    // Rounded up, so 0.4 ms becomes 1; rounding down would wake the loop before anything is due.
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()).count();
    return wait < 0 ? 0 : static_cast<int>(wait);
}

int SimServer::Run() {
    while (true) {
        // Comes before the flush so that whatever a due report pushes can go out in the same
        // round.
        modem_.DeliverDueReports(Clock::now());
        if (!output_.Flush(pty_.masterFd(), Clock::now())) {
            return 1;
        }
        if (ReadyToHangUp()) {
            pty_.Close();
            if (options_.replugAfterMs == 0) {
                return 0;
            }
            Replug();
            continue;
        }
        // Rebuilt each round, since a replug or a control connection can change the descriptors.
        // The order matters: the code below reads entries 0 to 2 by position and takes those from
        // 3 on as control descriptors. POLLOUT is requested only while output is blocked, or a
        // writable pty would end each wait at once.
        std::vector<pollfd> fds = {
            {signalFd_, POLLIN, 0},
            {pty_.masterFd(), static_cast<short>(POLLIN | (output_.blocked() ? POLLOUT : 0)), 0},
            {pty_.watchFd(), POLLIN, 0},
        };
        for (int fd : control_.fds()) {
            fds.push_back({fd, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), PollTimeoutMs()) < 0 && errno != EINTR) {
            return 1;
        }
        if (fds[0].revents != 0) {
            return 0;
        }
        if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !ReadFromHost()) {
            return 1;
        }
        if (fds[2].revents != 0) {
            pty_.OnHostClosed();
        }
        for (size_t i = 3; i < fds.size(); ++i) {
            if (fds[i].revents != 0) {
                control_.OnReadable(fds[i].fd);
            }
        }
    }
}

}  // namespace revovu::sim
