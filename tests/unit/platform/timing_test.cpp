/*
 * Checks that a named delay gives its built-in milliseconds until the registry holds a value of
 * that name, and that the list of all delays shows both numbers.
 */
#include "platform/timing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "temp_registry.h"

namespace revovu {
namespace {

// Being defined at namespace scope is enough for it to appear in AllTimingConstants.
const TimingConstant kProbe{"Test Probe Delay", 1234};

TEST(Timing, DefaultUntilTheRegistryOverridesIt) {
    test::TempRegistry registry;
    EXPECT_EQ(kProbe.Ms(), 1234u);
    // The constant is not built again, so Ms() has to look up the registry afterwards.
    registry.SetTiming("Test Probe Delay", 7);
    EXPECT_EQ(kProbe.Ms(), 7u);
    EXPECT_EQ(kProbe.Duration(), std::chrono::milliseconds(7));
}

TEST(Timing, ListsEveryLinkedConstantWithDefaultAndCurrentValue) {
    test::TempRegistry registry;
    registry.SetTiming("test probe delay", 9);  // value names compare case-insensitively
    auto all = AllTimingConstants();
    auto it = std::find_if(all.begin(), all.end(),
                           [](const TimingEntry& e) { return e.name == "Test Probe Delay"; });
    ASSERT_NE(it, all.end());
    EXPECT_EQ(it->defaultMs, 1234u);
    EXPECT_EQ(it->ms, 9u);
}

}  // namespace
}  // namespace revovu
