// PVIPBReadEntry through the component's port list, where it departs from the copy rule: a
// buffer too small for the entry is a failure (-1), not the 6 the other functions give.
#include <fstream>

#include "c_host_fixture.h"

namespace revovu::test {
namespace {

class PhonebookReadOnSim : public CHostOnSim {};

TEST_F(PhonebookReadOnSim, ABufferTooSmallIsAFailureWithTheSizeNeeded) {
    const std::string entries = registry_.dir() + "/phonebook.jsonl";
    std::ofstream(entries) << R"({"index": 1, "number": "+4917012345", "text": "Anna"})"
                           << "\n";
    const std::string port = ReadyDevice({"--phonebook", entries}).port();
    HostRun run = RunHost({"init", "pb-read", port, "1", "64", "64", "pb-read", port, "1", "5",
                           "64", "pb-read", port, "1", "64", "2", "exit"});
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    const std::string untouched(64, '#');

    const json whole = run.Step("pb-read", 0);
    ASSERT_EQ(whole["rc"], 0) << run.output();
    EXPECT_EQ(whole["number"], "+4917012345");
    EXPECT_EQ(whole["text"], "Anna");

    const json smallNumber = run.Step("pb-read", 1);
    EXPECT_EQ(smallNumber["rc"], -1);
    EXPECT_EQ(smallNumber["number_size"], std::string("+4917012345").size() + 1);
    EXPECT_EQ(smallNumber["number"], untouched);
    EXPECT_EQ(smallNumber["text"], untouched) << "the number fails first; the text is not copied";
    EXPECT_EQ(smallNumber["text_size"], 64);

    // The number is copied before the text fails.
    const json smallText = run.Step("pb-read", 2);
    EXPECT_EQ(smallText["rc"], -1);
    EXPECT_EQ(smallText["number"], "+4917012345");
    EXPECT_EQ(smallText["text_size"], std::string("Anna").size() + 1);
    EXPECT_EQ(smallText["text"], untouched);
}

}  // namespace
}  // namespace revovu::test
