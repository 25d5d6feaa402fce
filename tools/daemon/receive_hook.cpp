/*
 * Feeds received messages one by one to an external program and deletes from the store those it
 * accepts. Hand queues a copy under the mutex and wakes the worker thread; Run takes the oldest
 * and RunProgram spawns the program, writes the JSON, closes the pipe and waits for the exit. A
 * single deadline spans writing and waiting. A message the program does not take is logged and
 * left in the store, and the queue does not try it again.
 */
#include "receive_hook.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "bus_text.h"
#include "json_style.h"
#include "platform/timing.h"

extern char** environ;

namespace revovu::daemon {
namespace {

const TimingConstant kOnReceiveTimeout{"On Receive Timeout", 30000};

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative time-out as "wait for ever".
int MsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Writes all of text before the deadline; false when the program stopped reading.
bool WriteAll(int fd, const std::string& text, Clock::time_point deadline) {
    size_t written = 0;
    while (written < text.size()) {
        // The pipe does not block, so poll is what bounds the wait. A write may take only part: of
        // 100000 bytes an empty 65536-byte pipe takes 65536, and the rest waits until the program
        // reads.
        pollfd out{fd, POLLOUT, 0};
        if (poll(&out, 1, MsLeft(deadline)) <= 0) {
            return false;
        }
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        written += n > 0 ? static_cast<size_t>(n) : 0;
    }
    return true;
}

// The exit status, or -1 when the program ran out of time (it is killed then).
int WaitForExit(pid_t pid, Clock::time_point deadline) {
    // A pidfd becomes readable when its process ends, so poll can wait for the exit with a time
    // limit and without a SIGCHLD handler.
    const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidFd >= 0) {
        pollfd ended{pidFd, POLLIN, 0};
        poll(&ended, 1, MsLeft(deadline));
        close(pidFd);
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
        // A death by signal counts as a failure, numbered as shells do: SIGTERM (15) gives 143.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// The program with stdin on a pipe, no signal blocked or caught; -1 when it cannot start.
pid_t Spawn(const std::string& program, int& input, std::string& error) {
    int fds[2];
    // Close-on-exec keeps the write end out of the program; holding it, the program would never
    // see the end of its own input. The dup2 onto stdin clears the flag for that copy.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = strerror(errno);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy gone the program is the reader, so a write fails once it has closed
    // its stdin.
    close(fds[0]);
    if (spawned != 0) {
        close(fds[1]);
        error = strerror(spawned);
        return -1;
    }
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    input = fds[1];
    return pid;
}

}  // namespace

std::string MessageJson(const Incoming& m) {
    using json_style::TextOrNull;
    const int64_t unixTime = UnixTime(m.timeStamp);
    return json_style::JsonText({{"id", m.id},
                                 {"from", TextOrNull(m.originator)},
                                 {"to", TextOrNull(m.recipient)},
                                 {"time", json_style::LocalTime(m.timeStamp)},
                                 {"unix_time", unixTime != 0 ? json_style::json(unixTime)
                                                             : json_style::json(nullptr)},
                                 {"text", m.text},
                                 {"info", TextOrNull(m.info)}}) +
           "\n";
}

// The thread starts in the last initializer, and thread_ is the last member declared, so Run finds
// the queue, mutex and flag already built.
ReceiveHook::ReceiveHook(std::string program, Store& store, Log& log)
    : program_(std::move(program)), store_(store), log_(log), thread_([this] { Run(); }) {}

ReceiveHook::~ReceiveHook() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ReceiveHook::Hand(const Incoming& message) {
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back(message);
    }
    wake_.notify_all();
}

void ReceiveHook::Run() {
    for (;;) {
        Incoming message;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
            // The wait ended with nothing queued, so ending_ is set. Testing the queue and not the
            // flag lets the remaining messages go out first.
            if (waiting_.empty()) {
                return;
            }
            message = std::move(waiting_.front());
            waiting_.pop_front();
        }
        // Runs without the lock, so Hand never waits for the program.
        if (RunProgram(message)) {
            store_.DeleteIncoming(message.id);
        }
    }
}

bool ReceiveHook::RunProgram(const Incoming& message) {
    const auto deadline = Clock::now() + kOnReceiveTimeout.Duration();
    const std::string stored = " (received message " + std::to_string(message.id) + ")";
    int input = -1;
    std::string error;
    const pid_t pid = Spawn(program_, input, error);
    if (pid < 0) {
        log_.Line("--on-receive: " + program_ + " cannot start: " + error + "; kept in the store" +
                  stored);
        return false;
    }
    WriteAll(input, MessageJson(message), deadline);
    // The end of input must come before the wait, or a program that reads to the end would run
    // until the deadline.
    close(input);
    const int status = WaitForExit(pid, deadline);
    if (status == 0) {
        log_.Line("--on-receive: " + program_ + " took it" + stored);
        return true;
    }
    log_.Line("--on-receive: " + program_ +
              (status < 0 ? std::string(" ran out of time and was killed")
                          : " ended with status " + std::to_string(status)) +
              "; kept in the store" + stored);
    return false;
}

}  // namespace revovu::daemon
