// The dialogs' delays default to the documented values; the other tests run with short ones.
#include <gtest/gtest.h>

#include <map>

#include "platform/timing.h"

namespace revovu {
namespace {

TEST(DialogTiming, DefaultsAreTheDocumentedValues) {
    const std::map<std::string, uint32_t> documented = {
        {"Device Properties First Refresh", 0},
        {"Device Properties Refresh", 4000},
        {"Wizard After PIN", 2500},
        {"Tray Icon Refresh", 10000},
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
