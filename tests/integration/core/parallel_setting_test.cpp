// The "Parallel Ports" value is taken by every start: the port list switches while it is
// empty, before the configured ports are added.
#include <gtest/gtest.h>

#include "core/component.h"
#include "platform/registry.h"
#include "sim_process.h"
#include "temp_registry.h"

namespace revovu {
namespace {

TEST(ParallelPortsSetting, EachStartTakesTheValue) {
    test::TempRegistry registry;
    registry.SetTiming("DTR Settle", 0);
    registry.SetTiming("Disconnect Settle", 0);
    test::SimProcess sim;
    auto key = reg::Key::Create(reg::Root::LocalMachine, kComponentKey);
    ASSERT_TRUE(key && key->WriteString("Ports", sim.port() + "|"));
    CComponent component;
    for (const uint32_t value : {1u, 0u, 1u}) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(key->WriteNumber("Parallel Ports", value));
        component.SyncInit();
        EXPECT_TRUE(component.ports().PortExists(sim.port()));
        EXPECT_EQ(component.ports().Parallel(), value != 0);
        component.SyncExit();
    }
}

}  // namespace
}  // namespace revovu
