#include "main_loop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "revovu/revovu.h"

namespace revovu::daemon {
namespace {

// At most this many calls are taken from the bus before the batch is stored and answered.
constexpr int kMostCallsPerBatch = 1024;

uint64_t NowUsec() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
}

// The poll time-out the bus asks for, -1 for none.
int BusTimeoutMs(sd_bus* bus) {
    uint64_t until = 0;
    if (sd_bus_get_timeout(bus, &until) < 0 || until == UINT64_MAX) {
        return -1;
    }
    const uint64_t now = NowUsec();
    return until <= now ? 0 : static_cast<int>((until - now + 999) / 1000);
}

// False when the connection is gone.
bool ProcessBus(DaemonContext& context) {
    for (int calls = 0; calls < kMostCallsPerBatch; ++calls) {
        const int r = sd_bus_process(context.bus, nullptr);
        if (r < 0) {
            context.log.Line(std::string("the bus connection failed: ") + strerror(-r));
            return false;
        }
        if (r == 0) {
            break;
        }
    }
    SubmitPending(context);
    return true;
}

// The library's threads exist before the daemon runs, so a blocked mask cannot keep the
// signals from them: a handler on whichever thread takes one writes its number to a pipe.
int g_signalPipe[2] = {-1, -1};

extern "C" void OnDaemonSignal(int number) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] ssize_t n = write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

// The signal number read, 0 for none.
int ReadSignal(int signalFd) {
    unsigned char byte = 0;
    return read(signalFd, &byte, 1) == 1 ? byte : 0;
}

// The sooner of two time-outs, -1 standing for none.
int Sooner(int a, int b) {
    return a < 0 ? b : b < 0 ? a : std::min(a, b);
}

}  // namespace

int TakeOverSignals() {
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return -1;
    }
    struct sigaction action {};
    action.sa_handler = OnDaemonSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        sigaction(number, &action, nullptr);
    }
    // A program of --on-receive that stops reading must not end the daemon.
    signal(SIGPIPE, SIG_IGN);
    return g_signalPipe[0];
}

void RunMainLoop(DaemonContext& context, int signalFd, void (*reload)(DaemonContext&)) {
    const int messageFd = PVXGetEventFd();
    const int busFd = sd_bus_get_fd(context.bus);
    for (;;) {
        const int busEvents = sd_bus_get_events(context.bus);
        SharedOutbox* outbox = context.outbox.get();
        pollfd fds[] = {{busFd, static_cast<short>(busEvents > 0 ? busEvents : 0), 0},
                        {signalFd, POLLIN, 0},
                        {messageFd, POLLIN, 0},
                        {context.events.fd(), POLLIN, 0},
                        {outbox != nullptr ? outbox->fd() : -1, POLLIN, 0}};
        const int timeout =
            Sooner(BusTimeoutMs(context.bus), outbox != nullptr ? outbox->TimeoutMs() : -1);
        if (poll(fds, std::size(fds), timeout) < 0 && errno != EINTR) {
            context.log.Line(std::string("poll failed: ") + strerror(errno));
            return;
        }
        if (fds[1].revents & POLLIN) {
            const int number = ReadSignal(signalFd);
            if (number == SIGTERM || number == SIGINT) {
                context.log.Line(std::string("stopping on ") + strsignal(number));
                return;
            }
            if (number == SIGHUP) {
                reload(context);
            }
        }
        if (fds[2].revents & POLLIN) {
            PVXProcessMessages(0);
        }
        EmitEvents(context);
        if (!ProcessBus(context)) {
            return;
        }
        if (outbox != nullptr) {
            outbox->Run((fds[4].revents & (POLLIN | POLLHUP | POLLERR)) != 0);
        }
    }
}

}  // namespace revovu::daemon
