// A scripted device whose pushed indications are collected.
#pragma once

#include <chrono>
#include <thread>

#include "pushed_inbox.h"
#include "scripted_device.h"

namespace revovu::test {

class Indication : public ScriptedDeviceTest {
  protected:
    // The reader thread ends before the inbox it delivers to.
    ~Indication() override { device_.Disconnect(); }
    void SetUp() override {
        ScriptedDeviceTest::SetUp();
        device_.SetNewMessageCallback(inbox_.Callback());
    }
    // Waits until the device has handled every byte pushed so far (up to 5 s), so that what
    // the inbox holds then is all those bytes give.
    void Settle() {
        for (int i = 0; i < 5000 && device_.handledBytes.load() < script_.Sent(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    Inbox inbox_;
};

}  // namespace revovu::test
