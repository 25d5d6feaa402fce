// The fixture itself: a sim that cannot start is an exception, not a hang; its directory goes
// with it.
#include <gtest/gtest.h>

#include <filesystem>

#include "raw_line.h"
#include "sim_process.h"

namespace revovu::test {
namespace {

TEST(SimFixture, FailedStartThrows) {
    try {
        SimProcess sim({"--store-size", "0"});
        ADD_FAILURE() << "a sim with a bad option started";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("did not report ready"), std::string::npos)
            << e.what();
    }
}

TEST(SimFixture, RemovesItsDirectoryAndWaitsForCommands) {
    std::string directory;
    {
        SimProcess sim({"--echo", "0"});
        directory = sim.directory();
        RawLine line(sim.port());
        line.Write("AT\rAT+CSQ\r");
        EXPECT_TRUE(sim.WaitForCommands(2));
        EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"AT", "AT+CSQ"}));
        EXPECT_FALSE(sim.WaitForCommands(3, std::chrono::milliseconds(100)));
    }
    EXPECT_FALSE(std::filesystem::exists(directory));
}

}  // namespace
}  // namespace revovu::test
