// A channel that keeps every chunk its reader thread hands to OnReceive, so a test can wait
// for bytes to have arrived and check how they were cut.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "device/serial_port.h"

namespace revovu::test {

class RecordingPort : public CSerialPort {
  public:
    ~RecordingPort() override { Disconnect(); }

    // Waits until the chunks received so far contain text.
    bool WaitForReceived(const std::string& text,
                         std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout,
                                 [&] { return Joined().find(text) != std::string::npos; });
    }
    // Waits until n empty end-of-burst chunks have come.
    bool WaitForBursts(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return bursts_ >= n; });
    }
    std::vector<std::string> Chunks() {
        std::lock_guard lock(mutex_);
        return chunks_;
    }
    std::string Received() {
        std::lock_guard lock(mutex_);
        return Joined();
    }
    // Runs on the reader thread after a chunk was recorded.
    void OnEveryChunk(std::function<void(const std::string&)> hook) { hook_ = std::move(hook); }
    // Runs on the reader thread once a chunk is in the receive buffer, before it is logged.
    void OnEveryChunkTaken(std::function<void(std::string_view)> hook) {
        takenHook_ = std::move(hook);
    }

  protected:
    void OnReceivedFor(std::string_view, std::string_view bytes) override {
        if (takenHook_) {
            takenHook_(bytes);
        }
    }
    void OnReceive(std::string chunk) override {
        CSerialPort::OnReceive(chunk);
        {
            std::lock_guard lock(mutex_);
            chunks_.push_back(chunk);
            bursts_ += chunk.empty() ? 1 : 0;
        }
        changed_.notify_all();
        if (hook_) {
            hook_(chunk);
        }
    }

  private:
    std::string Joined() const {
        std::string joined;
        for (const std::string& chunk : chunks_) {
            joined += chunk;
        }
        return joined;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> chunks_;
    size_t bursts_ = 0;
    std::function<void(const std::string&)> hook_;
    std::function<void(std::string_view)> takenHook_;
};

}  // namespace revovu::test
