/*
 * Replays dialogue tables: the overload taking a Dialogue starts a simulator from the row's
 * arguments and inbox and passes its exchanges to the other, which writes and checks them in order
 * over one open line.
 */
#include "dialogue.h"

#include <gtest/gtest.h>

#include "raw_line.h"

namespace revovu::test {

void Replay(SimProcess& sim, const std::vector<Exchange>& exchanges, Pace pace) {
    RawLine line(sim.port());
    for (const auto& exchange : exchanges) {
        bool written = pace == Pace::ByteByByte ? line.WriteByteByByte(exchange.command)
                                                : line.Write(exchange.command);
        ASSERT_TRUE(written);
        // Silence can only be shown by listening for a while, here 150 ms.
        std::string answer = exchange.answer.empty()
                                 ? line.ReadFor(std::chrono::milliseconds(150))
                                 : line.ReadUntil(exchange.answer, std::chrono::seconds(3));
        EXPECT_EQ(answer, exchange.answer) << "after " << testing::PrintToString(exchange.command);
    }
}

void Replay(const Dialogue& dialogue, Pace pace) {
    SimProcess sim(dialogue.simArgs, dialogue.inbox);
    Replay(sim, dialogue.exchanges, pace);
}

}  // namespace revovu::test
