// The identifiers the store hands out fit the bus's and the library's 32 bits: a caller that
// named the largest one does not push the next ones past it, and the count wraps to 1 before
// it, as the library's outbox counter does.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "sqlite_store.h"
#include "temp_registry.h"

namespace revovu::daemon {
namespace {

constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();

int32_t Added(SqliteStore& store, int32_t given) {
    std::vector<Outgoing> messages(1);
    messages[0].id = given;
    messages[0].destination = "+4917012345";
    EXPECT_TRUE(store.AddOutgoing(messages));
    return messages[0].id;
}

class StoreIdentifiers : public ::testing::Test {
  protected:
    std::string Path() const { return registry_.dir() + "/daemon.db"; }
    test::TempRegistry registry_;
};

TEST_F(StoreIdentifiers, HandedOutInOrderAfterTheHighestGiven) {
    SqliteStore store(Path());
    EXPECT_EQ(Added(store, 0), 1);
    EXPECT_EQ(Added(store, 40), 40);
    EXPECT_EQ(Added(store, -3), 41);
    EXPECT_EQ(Added(store, 7), 7);
    EXPECT_EQ(Added(store, 0), 42);
}

TEST_F(StoreIdentifiers, StayBelowTheLargestOnceItWasGiven) {
    {
        SqliteStore store(Path());
        EXPECT_EQ(Added(store, 0), 1);
        EXPECT_EQ(Added(store, kLargest), kLargest);
        EXPECT_EQ(Added(store, 0), 2);
    }
    SqliteStore reopened(Path());  // the largest is stored: the count goes on after the others
    EXPECT_EQ(Added(reopened, 0), 3);
}

TEST_F(StoreIdentifiers, TheCountWrapsToOneBeforeTheLargest) {
    SqliteStore store(Path());
    EXPECT_EQ(Added(store, kLargest - 2), kLargest - 2);
    EXPECT_EQ(Added(store, 0), kLargest - 1);
    EXPECT_EQ(Added(store, 0), 1);
}

}  // namespace
}  // namespace revovu::daemon
