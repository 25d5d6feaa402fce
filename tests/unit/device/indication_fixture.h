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
    // Lets the reader thread take what was pushed as a chunk of its own.
    static void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(15)); }

    Inbox inbox_;
};

}  // namespace revovu::test
