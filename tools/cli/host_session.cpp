/*
 * Hosts the library for one command and waits on it. The library's plain C callbacks land in one
 * process-wide Listeners object, which calls the session's own callbacks under a mutex and then
 * wakes the waiter through an eventfd. Wait tests its condition under the same mutex, sleeps in
 * poll and lets the library process its messages. The constructor registers callbacks before it
 * starts the library, and the destructor puts the spoolers back as they were before it shuts the
 * library down.
 */
#include "host_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/host_text.h"
#include "platform/string_table.h"
#include "revovu/revovu.h"

namespace revovu::cli {
namespace {

constexpr unsigned kNoDevicesEntry = 144;  // "Attention: No devices could be initialized. ..."
constexpr int32_t kComponentStatus = 2;    // info texts about the component as a whole

// What the plain C callbacks reach: the session's callbacks, one call at a time.
struct Listeners {
    // Not recursive and held while a session callback runs, so a callback must not wait on the
    // session: Wait would lock it again.
    std::mutex mutex;
    HostCallbacks callbacks;
    std::vector<std::string> componentReports;
    int wakeFd = -1;
};

// The callbacks carry no user pointer, so they find their session here. A second session alive at
// the same time would replace the first one's callbacks.
Listeners& TheListeners() {
    static Listeners listeners;
    return listeners;
}

// Called after the session's callback has run, so the woken waiter sees its effect. Several wakes
// before one read merge in the eventfd's counter.
void WakeWaiter(const Listeners& listeners) {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(listeners.wakeFd, &one, sizeof one);
}

// Only collects the reports; the constructor reads them once the library has started, so no waiter
// needs waking.
int32_t OnInfo(int32_t status, const char* info, const char*) {
    Listeners& listeners = TheListeners();
    std::lock_guard lock(listeners.mutex);
    if (status == kComponentStatus) {
        listeners.componentReports.emplace_back(info != nullptr ? info : "");
    }
    return 0;
}

int32_t OnSent(int32_t id, int32_t, const char*, int32_t status, int32_t protocolResult,
               int32_t parts, int32_t tries, int32_t, PVDATE time, const char* info) {
    Listeners& listeners = TheListeners();
    std::lock_guard lock(listeners.mutex);
    if (listeners.callbacks.sent) {
        listeners.callbacks.sent(
            {id, status, protocolResult, parts, tries, time, info != nullptr ? info : ""});
    }
    WakeWaiter(listeners);
    return 0;
}

int32_t OnReceived(int32_t, const char* originator, const char* recipient, PVDATE stamp,
                   const char* text, const char* info) {
    Listeners& listeners = TheListeners();
    std::lock_guard lock(listeners.mutex);
    // Starts as false so that a message nobody took stays on the device.
    bool took = false;
    if (listeners.callbacks.received) {
        took = listeners.callbacks.received(
            {originator != nullptr ? originator : "", recipient != nullptr ? recipient : "", stamp,
             text != nullptr ? text : "", info != nullptr ? info : ""});
    }
    WakeWaiter(listeners);
    return took ? 0 : 1;  // 0: delete it from the device
}

void OnProgress(int32_t id, int32_t part, int32_t parts, int32_t sent) {
    Listeners& listeners = TheListeners();
    std::lock_guard lock(listeners.mutex);
    if (listeners.callbacks.progress) {
        listeners.callbacks.progress(id, part, parts, sent != 0);
    }
    WakeWaiter(listeners);
}

int32_t OnReport(int32_t id, int32_t part, int32_t status, const char* statusText,
                 PVDATE discharged, const char* recipient) {
    Listeners& listeners = TheListeners();
    std::lock_guard lock(listeners.mutex);
    bool took = false;
    if (listeners.callbacks.report) {
        took =
            listeners.callbacks.report({id, part, status, statusText != nullptr ? statusText : "",
                                        discharged, recipient != nullptr ? recipient : ""});
    }
    WakeWaiter(listeners);
    return took ? 0 : 1;
}

// SIGINT and SIGTERM end a wait; a second one ends the program at once.
int g_signalPipe[2] = {-1, -1};
// Counts both signals together, so SIGINT followed by SIGTERM is already the second.
std::atomic<int> g_signals{0};

extern "C" void OnSignal(int number) {
    // fetch_add gives the count before this signal: 0 for the first, which only wakes the wait,
    // and 1 for the second, which restores the default action and raises the signal again. It is
    // blocked while its handler runs, so it takes effect on return.
    if (g_signals.fetch_add(1) > 0) {
        signal(number, SIG_DFL);
        raise(number);
        return;
    }
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(g_signalPipe[1], &byte, 1);
}

void CatchSignals() {
    // Made once and kept for later sessions. Non-blocking, so the handler can never hang on a full
    // pipe.
    if (g_signalPipe[0] < 0 && pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed pipe on stdout makes writes fail (and received messages stay on the device)
    // instead of ending the program mid-way.
    signal(SIGPIPE, SIG_IGN);
}

void Drain(int fd) {
    char buffer[64];
    // Ends when a non-blocking descriptor has nothing left; a blocking one would hang here. The
    // buffer also exceeds the 8 bytes that a read from an eventfd needs.
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
}

bool Interactive() {
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

}  // namespace

HostSession::HostSession(HostCallbacks callbacks, DialogsOn dialogs) {
    CatchSignals();
    Listeners& listeners = TheListeners();
    {
        // Held only for this block: the library calls below can lead to OnInfo, which takes the
        // same lock.
        std::lock_guard lock(listeners.mutex);
        listeners.callbacks = std::move(callbacks);
        listeners.componentReports.clear();
        if (listeners.wakeFd < 0) {
            listeners.wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        }
    }
    if (dialogs == DialogsOn::Terminal && Interactive()) {
        PVXSetDialogBackend("console");
    }
    int32_t registered = 0;
    // Registered before PVSyncInit so that the reports made during start-up are caught. OnReceived
    // is left out when the command takes no messages.
    PVRegisterCallbacks(OnInfo, OnSent, listeners.callbacks.received ? OnReceived : nullptr,
                        &registered);
    PVXRegisterProgressCallback(OnProgress);
    PVXRegisterReportCallback(listeners.callbacks.report ? OnReport : nullptr);
    PVSyncInit(0);
    std::lock_guard lock(listeners.mutex);
    startReports_ = listeners.componentReports;
    // The reports are host text, so the table entry is converted before the two are compared
    // whole.
    const std::string none = InternalToHost(LoadString(kNoDevicesEntry));
    for (const std::string& report : startReports_) {
        noDevice_ |= report == none;
    }
}

HostSession::~HostSession() {
    // Stopping comes before starting. A spooler that was running, was paused and then run again is
    // in both lists: it is stopped here and started below, and so ends running as it was found.
    for (int32_t spooler : startedSpoolers_) {
        int32_t bits = spooler;
        PVSpoolerStop(&bits);
    }
    for (int32_t spooler : pausedSpoolers_) {
        int32_t bits = spooler;
        PVSpoolerStart(&bits);
    }
    PVSyncExit(0);
    int32_t registered = 0;
    // After PVSyncExit, so that events during the shutdown still reach the session.
    PVRegisterCallbacks(nullptr, nullptr, nullptr, &registered);
    PVXRegisterProgressCallback(nullptr);
    PVXRegisterReportCallback(nullptr);
    Listeners& listeners = TheListeners();
    std::lock_guard lock(listeners.mutex);
    // The functions may refer to objects of the command that are about to go, so none may stay
    // behind in the static object.
    listeners.callbacks = {};
}

bool HostSession::RunSpooler(int32_t spooler) {
    int32_t status = 0, type = 0, count = 0;
    if (PVSpoolerGetStatus(spooler, &status, &type, &count) != REVOVU_OK) {
        return false;
    }
    if (status == REVOVU_SPOOLER_RUNNING) {
        // Not noted in startedSpoolers_, so the destructor leaves it running.
        return true;
    }
    // Starting with no device answering would stop both spoolers and so change what the stop
    // saves; with no device there is nothing to run anyway.
    if (noDevice_) {
        return false;
    }
    // The library writes its answer into the bits, hence the copy. A start that returns REVOVU_OK
    // but clears the requested bit counts as failed.
    int32_t bits = spooler;
    if (PVSpoolerStart(&bits) != REVOVU_OK || (bits & spooler) == 0) {
        return false;
    }
    startedSpoolers_.push_back(spooler);
    return true;
}

void HostSession::PauseSpooler(int32_t spooler) {
    int32_t status = 0, type = 0, count = 0;
    if (PVSpoolerGetStatus(spooler, &status, &type, &count) != REVOVU_OK ||
        status != REVOVU_SPOOLER_RUNNING) {
        return;
    }
    int32_t bits = spooler;
    PVSpoolerStop(&bits);
    // One the session started was not running before: it stays stopped.
    const auto started = std::find(startedSpoolers_.begin(), startedSpoolers_.end(), spooler);
    if (started != startedSpoolers_.end()) {
        startedSpoolers_.erase(started);
    } else {
        // Was running before the session, so the destructor starts it again.
        pausedSpoolers_.push_back(spooler);
    }
}

bool HostSession::WaitUntil(const std::function<bool()>& done,
                            std::optional<std::chrono::milliseconds> timeout) {
    return Wait(done, timeout, true);
}

// For finishing work after an interrupt: there is no timeout and the first signal is ignored, so
// only done() ends it, or a second signal that ends the program.
void HostSession::WaitAfterSignal(const std::function<bool()>& done) {
    Wait(done, std::nullopt, false);
}

bool HostSession::Wait(const std::function<bool()>& done,
                       std::optional<std::chrono::milliseconds> timeout, bool endOnSignal) {
    using Clock = std::chrono::steady_clock;
    const auto never = Clock::time_point::max();
    const auto deadline = timeout ? Clock::now() + *timeout : never;
    const int wakeFd = TheListeners().wakeFd;
    const int messageFd = PVXGetEventFd();
    for (;;) {
        {
            // The callbacks change what done() reads under this lock.
            std::lock_guard lock(TheListeners().mutex);
            // Tested before the signal and the deadline, so a result that arrives together with
            // either still counts.
            if (done()) {
                return true;
            }
        }
        if (endOnSignal && Interrupted()) {
            return false;
        }
        // Longest sleep per round. With 5000 ms left poll gets 200, with 50 ms left it gets 50;
        // less than 1 ms rounds down to 0 and is a timeout.
        int waitMs = 200;
        if (deadline != never) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                return false;
            }
            waitMs = static_cast<int>(std::min<int64_t>(left.count(), waitMs));
        }
        // poll skips negative descriptors, so a signal pipe that could not be made does no harm to
        // the other two.
        pollfd fds[] = {{wakeFd, POLLIN, 0}, {messageFd, POLLIN, 0}, {g_signalPipe[0], POLLIN, 0}};
        poll(fds, std::size(fds), waitMs);
        if (fds[0].revents & POLLIN) {
            Drain(wakeFd);
        }
        if (fds[2].revents & POLLIN) {
            Drain(g_signalPipe[0]);  // the count tells that it came; a wait after it goes on
        }
        // Runs each round, whatever poll reported, and outside the lock because the callbacks it
        // may lead to take that lock themselves.
        PVXProcessMessages(0);
    }
}

bool HostSession::Interrupted() const {
    // The count is never reset, so once interrupted, a later WaitUntil returns false unless its
    // condition already holds.
    return g_signals.load() > 0;
}

}  // namespace revovu::cli
