// The object an --on-receive program reads: what the message lacks is null, its time carries
// the local offset of that date, and no byte it holds keeps it from being written.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/ole_date.h"
#include "receive_hook.h"
#include "scoped_time_zone.h"

namespace revovu::daemon {
namespace {

using nlohmann::json;

TEST(ReceiveHookJson, AbsentFieldsAreNullAndTheTimeHasItsOffset) {
    test::ScopedTimeZone zone(test::kBerlinZone);
    const json bare = json::parse(MessageJson({7, "+491701112223", "", 0, "", ""}));
    EXPECT_EQ(bare.at("id"), 7);
    EXPECT_EQ(bare.at("from"), "+491701112223");
    EXPECT_TRUE(bare.at("to").is_null());
    EXPECT_TRUE(bare.at("time").is_null());
    EXPECT_TRUE(bare.at("unix_time").is_null());
    EXPECT_TRUE(bare.at("info").is_null());
    EXPECT_EQ(bare.at("text"), "");  // an empty message is still a text

    const double christmas = OleDate::FromFields(2026, 12, 24, 13, 5, 0).value();
    const std::string line =
        MessageJson({8, "+491701112223", "+4917000001", christmas, "Hi \xFF", "SIM"});
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    const json full = json::parse(line);
    EXPECT_EQ(full.at("time"), "2026-12-24T13:05:00+01:00");
    EXPECT_EQ(full.at("unix_time"), 1798113900);  // 12:05 UTC
    EXPECT_EQ(full.at("text"), "Hi \xEF\xBF\xBD");
    EXPECT_EQ(full.at("to"), "+4917000001");
}

}  // namespace
}  // namespace revovu::daemon
