// A relay between a serial line of its own (a pty pair with a link to its slave) and a
// device's line, that can damage what passes: hold it back, drop or add bytes, lose the prompt,
// put a made-up result line in front of a host that waits for the prompt, or pass nothing.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <thread>

namespace revovu::test {

enum class LineFault {
    kNone,
    kHold,        // answers arrive kHeldFor late
    kDrop,        // every kDropEvery-th byte of an answer is lost
    kNoise,       // a random byte after every kNoiseEvery-th byte of an answer
    kFakeResult,  // a submission is answered with "+CMGS" and "OK" before the device speaks
    kNoPrompt,    // the "> " prompt of a submission is lost
    kStopped,     // nothing passes either way
};

class LineProxy {
  public:
    static constexpr std::chrono::milliseconds kHeldFor{700};
    static constexpr int kDropEvery = 7;
    static constexpr int kNoiseEvery = 5;

    // Relays between linkPath (made here, removed at the end) and the line at devicePath.
    // Throws std::runtime_error when either side cannot be opened.
    LineProxy(const std::string& devicePath, std::string linkPath);
    ~LineProxy();
    LineProxy(const LineProxy&) = delete;
    LineProxy& operator=(const LineProxy&) = delete;

    // The port name a host opens.
    const std::string& port() const { return link_; }
    void SetFault(LineFault fault) { fault_ = fault; }

  private:
    struct Chunk {
        std::chrono::steady_clock::time_point due;
        std::string bytes;
    };

    void Relay();
    void FromHost(std::string bytes);
    void FromDevice(std::string bytes);
    std::string Damaged(const std::string& bytes);
    void DeliverDue();
    int PollTimeout() const;

    std::string link_;
    int master_ = -1;
    int slave_ = -1;  // kept open so that the host closing its end does not end ours
    int device_ = -1;
    int wake_[2] = {-1, -1};  // a byte here ends the relay
    std::atomic<LineFault> fault_{LineFault::kNone};
    std::deque<Chunk> toHost_;
    uint64_t passed_ = 0;  // answer bytes seen, for the every-n-th faults
    std::mt19937 random_{12};
    std::thread relay_;
};

}  // namespace revovu::test
