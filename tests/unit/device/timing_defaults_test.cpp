// The device's time-outs and delays default to the documented values; the other tests run
// with short ones.
#include <gtest/gtest.h>

#include <map>

#include "platform/timing.h"

namespace revovu {
namespace {

TEST(DeviceTiming, DefaultsAreTheDocumentedValues) {
    const std::map<std::string, uint32_t> documented = {
        {"Command Timeout", 5000}, {"Model Timeout", 10000},
        {"PIN Timeout", 20000},    {"PUK Timeout", 6000},
        {"Prompt Delay", 300},     {"Prompt Timeout", 12000},
        {"Send Timeout", 60000},   {"Send Error Line Timeout", 2000},
        {"Send Settle", 800},      {"List Timeout", 12000},
    };
    std::map<std::string, uint32_t> linked;
    for (const TimingEntry& entry : AllTimingConstants()) {
        linked[entry.name] = entry.defaultMs;
    }
    for (const auto& [name, ms] : documented) {
        ASSERT_TRUE(linked.contains(name)) << name;
        EXPECT_EQ(linked[name], ms) << name;
    }
}

}  // namespace
}  // namespace revovu
