/*
 * Sends queued bytes to a file descriptor at the pace of a serial line. Add appends runs, and
 * Flush writes them strictly in order, so a run whose time has not come holds back those behind
 * it. NextDue tells when Flush has something to do again. With a baud rate set, lineFree_ carries
 * the end of the last written byte from one Flush to the next.
 */
#include "output_queue.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace revovu::sim {

OutputQueue::OutputQueue(int baud) {
    if (baud > 0) {
        // Ten bits a byte: at 9600 baud this is about 1.04 ms. Without a positive baud, byteTime_
        // stays 0, which means no pacing.
        byteTime_ = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(10)) / baud;
    }
}

void OutputQueue::Add(std::string_view bytes, Clock::time_point notBefore) {
    if (!bytes.empty()) {
        runs_.push_back(Run{std::string(bytes), 0, notBefore});
    }
}

Clock::time_point OutputQueue::StartOf(const Run& run) const {
    return byteTime_.count() > 0 ? std::max(lineFree_, run.notBefore) : run.notBefore;
}

std::optional<Clock::time_point> OutputQueue::NextDue() const {
    if (runs_.empty()) {
        return std::nullopt;
    }
    return StartOf(runs_.front());
}

bool OutputQueue::Flush(int fd, Clock::time_point now) {
    blocked_ = false;
    while (!runs_.empty()) {
        Run& run = runs_.front();
        Clock::time_point start = StartOf(run);
        if (start > now) {
            return true;
        }
        size_t count = run.bytes.size() - run.sent;
        if (byteTime_.count() > 0) {
            // Bytes whose time has come since the line became free.
            count = std::min<size_t>(count, (now - start) / byteTime_ + 1);
        }
        ssize_t written = write(fd, run.bytes.data() + run.sent, count);
        if (written < 0) {
            // After EINTR blocked_ stays false, as there is no need to wait for the fd to become
            // writable.
            if (errno == EAGAIN || errno == EINTR) {
                blocked_ = errno == EAGAIN;
                return true;
            }
            return false;
        }
        if (byteTime_.count() > 0) {
            lineFree_ = start + byteTime_ * written;
        }
        run.sent += static_cast<size_t>(written);
        if (run.sent == run.bytes.size()) {
            runs_.pop_front();
        }
    }
    return true;
}

}  // namespace revovu::sim
