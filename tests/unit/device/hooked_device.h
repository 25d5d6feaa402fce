// A CGsmDevice whose port hooks (model lists, init text, state) the test sets, and the short
// timings device tests run with.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "device/gsm_device.h"
#include "temp_registry.h"

namespace revovu::test {

// A device with the port object's hooks answered by the test.
class HookedDevice : public CGsmDevice {
  public:
    ~HookedDevice() override { Disconnect(); }

    std::string pduNoSmscList;
    std::string cpinNoQuoteList;
    std::string initText;
    std::vector<bool> states;  // every MarkPortState, in order
    // Bytes handed to OnReceive and handled (indications delivered) so far.
    std::atomic<size_t> handledBytes{0};

  protected:
    void OnReceive(std::string chunk) override {
        const size_t size = chunk.size();
        CGsmDevice::OnReceive(std::move(chunk));
        handledBytes += size;
    }
    std::string ModelList(int which) override {
        return which == kModelsPduNoSmsc ? pduNoSmscList : cpinNoQuoteList;
    }
    std::string InitText() const override { return initText; }
    void MarkPortState(bool ready) override { states.push_back(ready); }
};

// Short timings, so that a silent device costs a fraction of a second.
inline void UseShortTimings(TempRegistry& registry) {
    for (const char* settle : {"DTR Settle", "Disconnect Settle", "Prompt Delay", "Send Settle"}) {
        registry.SetTiming(settle, 0);
    }
    registry.SetTiming("Command Timeout", 1000);
    registry.SetTiming("Model Timeout", 1500);
    registry.SetTiming("PIN Timeout", 700);
    registry.SetTiming("PUK Timeout", 700);
    registry.SetTiming("Prompt Timeout", 600);
    registry.SetTiming("Send Timeout", 1500);
    registry.SetTiming("Send Error Line Timeout", 600);
    registry.SetTiming("List Timeout", 1500);
}

}  // namespace revovu::test
