// Joining the parts of concatenated messages in a store: what is handed over joined, alone or
// not yet, in which order, with which places to delete; and when each part was first seen.
#include "spool/part_joining.h"

#include <gtest/gtest.h>

#include <optional>

namespace revovu {
namespace {

// Entries written in shorthand become listed messages in Listing, go through PlanHandOvers against
// the fixed time kNow, and come back from Shown as one string per hand-over. Plan chains these
// steps, so a test can compare text, note, deletions and order at once. Tests that need fields the
// shorthand lacks call Listing themselves and change its result before planning. The PartArrivals
// test takes another path: it gives bare stored parts and explicit times to one object, whose
// memory carries over from call to call.
const OleDate kNow = OleDate::FromFields(2024, 5, 2, 12, 0, 0);

// The value counts days, so seconds are divided by 86400: 3600 seconds back is 1/24 of a day.
OleDate SecondsBefore(double seconds) {
    return OleDate::FromValue(kNow.value() - seconds / 86400.0);
}

// Brace order is reference, total, sequence: Part{7, 3, 2} is the second of three parts under
// reference 7.
struct Part {
    uint16_t reference;
    uint8_t total;
    uint8_t sequence;
    bool sixteenBit = false;
};

struct Listed {
    int32_t index;
    std::string text;
    std::optional<Part> part = std::nullopt;
    std::string from = "+491701112223";
    double ageSeconds = 10;  // since first seen
};

std::vector<ListedMessage> Listing(const std::vector<Listed>& entries) {
    std::vector<ListedMessage> listed;
    for (const Listed& entry : entries) {
        StoredMessage message;
        message.index = entry.index;
        message.originator = entry.from;
        message.text = entry.text;
        // The index doubles as the seconds of the stamp, so a stamp shows which entry it came
        // from; indexes must stay below 60.
        message.timeStamp = OleDate::FromFields(2024, 5, 2, 11, 0, entry.index);
        if (entry.part) {
            message.header.concatenation =
                pdu::Concatenation{entry.part->reference, entry.part->total, entry.part->sequence,
                                   entry.part->sixteenBit};
        }
        // The age sets the arrival time, apart from the time stamp. Timeouts run from arrival: a
        // part aged 7200 is timed out though its stamp is only about an hour before kNow.
        listed.push_back({message, SecondsBefore(entry.ageSeconds)});
    }
    return listed;
}

// A hand-over as "text|note|indexes".
std::string Shown(const HandOver& handOver) {
    std::string indexes;
    for (int32_t index : handOver.indexes) {
        // The comma goes only between indexes. An entry without a note leaves two bars together,
        // as in "plain||0".
        indexes += (indexes.empty() ? "" : ",") + std::to_string(index);
    }
    return handOver.message.text + "|" + handOver.partNote + "|" + indexes;
}

// By default parts are joined, the store has room and the timeout is one hour, so ages of 3599 and
// 3601 fall on either side of it.
std::vector<std::string> Plan(const std::vector<Listed>& entries, bool join = true,
                              bool storeFull = false, uint32_t timeout = 3600) {
    std::vector<std::string> shown;
    for (const HandOver& handOver :
         PlanHandOvers(Listing(entries), kNow, JoinRules{join, timeout}, storeFull)) {
        shown.push_back(Shown(handOver));
    }
    return shown;
}

using Shows = std::vector<std::string>;

TEST(PlanHandOvers, GroupsJoinWaitOrGoAlone) {
    struct Case {
        const char* name;
        std::vector<Listed> listed;
        Shows expected;
    };
    const Part a1{7, 3, 1}, a2{7, 3, 2}, a3{7, 3, 3};
    // A group that still waits leaves no string. With the reused reference, "xx" differs from "AA"
    // as part 1, so entries 3 to 5 form a complete message while 1 and 2 go on waiting and are not
    // listed for deletion. A joined message takes the place of its lowest index: "x1x2" at 1 comes
    // before "AABBCC" at 2.
    const Case cases[] = {
        {"out_of_order_parts_join_in_part_order",
         {{1, "CC", a3}, {2, "AA", a1}, {3, "BB", a2}},
         {"AABBCC| Parts:3;|1,2,3"}},
        {"incomplete_group_waits_and_the_rest_keeps_store_order",
         {{0, "plain"}, {1, "AA", a1}, {2, "CC", a3}, {4, "later"}},
         {"plain||0", "later||4"}},
        {"timed_out_group_gives_each_part_alone",
         {{2, "CC", a3, "+491701112223", 7200}, {5, "AA", a1}},
         {"CC| Part:3 of 3;|2", "AA| Part:1 of 3;|5"}},
        {"the_oldest_part_counts_for_the_group",
         {{1, "AA", a1, "+491701112223", 3601}, {2, "BB", a2, "+491701112223", 1}},
         {"AA| Part:1 of 3;|1", "BB| Part:2 of 3;|2"}},
        {"just_within_the_timeout_waits", {{1, "AA", a1, "+491701112223", 3599}}, {}},
        {"a_duplicate_is_joined_once_and_deleted_with_the_group",
         {{1, "AA", a1}, {2, "BB", a2}, {3, "BB", a2}, {4, "CC", a3}},
         {"AABBCC| Parts:3;|1,2,3,4"}},
        {"a_reference_come_round_again_with_other_texts_is_another_message",
         {{1, "AA", a1}, {2, "BB", a2}, {3, "xx", a1}, {4, "yy", a2}, {5, "zz", a3}},
         {"xxyyzz| Parts:3;|3,4,5"}},
        {"a_duplicate_of_a_lone_part_goes_with_it",
         {{1, "BB", a2, "+491701112223", 7200}, {6, "BB", a2}},
         {"BB| Part:2 of 3;|1,6"}},
        {"two_interleaved_messages_of_one_sender_stay_apart",
         {{1, "x1", Part{8, 2, 1}},
          {2, "AA", a1},
          {3, "x2", Part{8, 2, 2}},
          {4, "BB", a2},
          {5, "CC", a3}},
         {"x1x2| Parts:2;|1,3", "AABBCC| Parts:3;|2,4,5"}},
        {"the_key_holds_sender_total_and_reference_width",
         {{1, "AA", a1},
          {2, "other sender", a2, "+4930123"},
          {3, "16-bit", Part{7, 3, 2, true}},
          {4, "of four", Part{7, 4, 2}},
          {5, "BB", a2},
          {6, "CC", a3}},
         {"AABBCC| Parts:3;|1,5,6"}},
        {"a_mark_outside_its_total_is_no_part",
         {{1, "zero", Part{7, 3, 0}}, {2, "beyond", Part{7, 3, 4}}, {3, "single", Part{7, 1, 1}}},
         {"zero||1", "beyond||2", "single||3"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Plan(c.listed), c.expected) << c.name;
    }
}

// The clock gives whole seconds as fractions of a day: a part seen one second ago is one second
// old at any time of day, not a hair less.
TEST(PlanHandOvers, APartExactlyAsOldAsTheTimeoutGoesAlone) {
    // Steps of 7 keep the loop short yet still reach every second of the minute, since 7 and 60
    // share no factor.
    for (int second = 0; second < 86400; second += 7) {
        const OleDate seen =
            OleDate::FromFields(2024, 5, 2, second / 3600, second / 60 % 60, second % 60);
        // This time is reached by adding a fraction, the other from fields, so the two can round
        // differently. At second 3605 they stand for 01:00:06 and 01:00:05.
        const OleDate now = OleDate::FromValue(OleDate::FromFields(2024, 5, 2, 0, 0, 0).value() +
                                               (second + 1) / 86400.0);
        std::vector<ListedMessage> listed = Listing({{1, "AA", Part{7, 2, 1}}});
        listed[0].arrived = seen;
        // Part 1 of 2 cannot be joined, so one hand-over means it timed out; a part still waiting
        // would give none.
        ASSERT_EQ(PlanHandOvers(listed, now, JoinRules{true, 1}, false).size(), 1u)
            << "seen at second " << second;
    }
}

TEST(PlanHandOvers, WithoutJoiningEveryMessageGoesAloneAsListed) {
    // Entries 2 and 4 are the same part, yet both come out: without joining, duplicates are not
    // merged and no part note is added.
    const std::vector<Listed> listed = {
        {1, "CC", Part{7, 3, 3}}, {2, "AA", Part{7, 3, 1}}, {3, "plain"}, {4, "AA", Part{7, 3, 1}}};
    EXPECT_EQ(Plan(listed, false), (Shows{"CC||1", "AA||2", "plain||3", "AA||4"}));
}

TEST(PlanHandOvers, AJoinedMessageCarriesItsFirstPartsFields) {
    // The second part is listed first, so that taking fields from the first part differs from
    // taking them from the first entry.
    std::vector<ListedMessage> listed =
        Listing({{3, "BB", Part{7, 2, 2}}, {4, "AA", Part{7, 2, 1}}});
    listed[0].message.serviceCentre = "+49second";
    listed[1].message.serviceCentre = "+49first";
    listed[0].message.unknownLanguage = 6;
    // The default rules must join, with a timeout above the 10 seconds these parts are old.
    const std::vector<HandOver> plan = PlanHandOvers(listed, kNow, JoinRules{}, false);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].message.text, "AABB");
    // The stamp comes from the entry at index 4, while the index below is 3, the lower of the two.
    EXPECT_EQ(plan[0].message.timeStamp, listed[1].message.timeStamp);
    EXPECT_EQ(plan[0].message.serviceCentre, "+49first");
    EXPECT_EQ(plan[0].message.unknownLanguage, 6) << "named by any part";
    EXPECT_EQ(plan[0].message.index, 3) << "where it stands in store order";
}

// 8-bit data keeps its header's digits in front; the joined data leaves them out.
TEST(PlanHandOvers, EightBitPartsJoinTheirDataWithoutTheirHeaders) {
    std::vector<ListedMessage> listed = Listing({{1, "", Part{7, 2, 2}}, {2, "", Part{7, 2, 1}}});
    for (ListedMessage& entry : listed) {
        entry.message.eightBit = 1;
        // The header is written from the concatenation Listing has set, so it belongs to the same
        // part as the digits put in front of the text below.
        entry.message.userDataHeader = pdu::WriteHeaderElements(entry.message.header);
    }
    listed[0].message.text = "050003070202BABE";
    listed[1].message.text = "050003070201CAFE";
    const std::vector<HandOver> plan = PlanHandOvers(listed, kNow, JoinRules{}, false);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].message.text, "CAFEBABE");
    EXPECT_EQ(plan[0].message.eightBit, 1);
}

// A full store cannot receive the parts still missing: when nothing else would make room, the
// group seen first goes alone and the others keep waiting.
TEST(PlanHandOvers, AStoreFullOfWaitingPartsGivesUpItsOldestGroup) {
    // The group under reference 7 was first seen 50 seconds ago, the one under 9 only 5. Neither
    // has reached the timeout of 3600, so only the full store can release one.
    const std::vector<Listed> waiting = {{1, "new", Part{9, 2, 1}, "+491701112223", 5},
                                         {2, "AA", Part{7, 3, 1}, "+491701112223", 50},
                                         {3, "BB", Part{7, 3, 2}, "+491701112223", 40}};
    EXPECT_EQ(Plan(waiting, true, true), (Shows{"AA| Part:1 of 3;|2", "BB| Part:2 of 3;|3"}));
    EXPECT_EQ(Plan(waiting, true, false), Shows{}) << "room left: they wait";

    std::vector<Listed> withPlain = waiting;
    withPlain.push_back({4, "plain"});
    EXPECT_EQ(Plan(withPlain, true, true), Shows{"plain||4"}) << "taking it makes room";
}

// Reference 7 and total 3 are fixed, so two parts from one sender differ only in place and
// sequence.
StoredMessage StoredPart(int32_t index, uint8_t sequence, std::string from = "+4930123") {
    StoredMessage message;
    message.index = index;
    message.originator = std::move(from);
    message.header.concatenation = pdu::Concatenation{7, 3, sequence, false};
    return message;
}

// The calls below build on each other: each expectation depends on what earlier listings of the
// same port contained, so their order matters.
TEST(PartArrivals, APartKeepsTheTimeItWasFirstSeenUntilItLeavesTheStore) {
    PartArrivals arrivals;
    const OleDate t0 = SecondsBefore(300), t1 = SecondsBefore(200), t2 = SecondsBefore(100);
    const OleDate t3 = SecondsBefore(50);
    StoredMessage plain;
    plain.index = 9;

    arrivals.Note("/dev/a", {StoredPart(1, 1), plain}, t0);
    // The part at index 1 was in the previous listing and keeps t0; the one at index 2 is new and
    // gets t1.
    std::vector<ListedMessage> listed =
        arrivals.Note("/dev/a", {StoredPart(1, 1), StoredPart(2, 2), plain}, t1);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].arrived, t0);
    EXPECT_EQ(listed[1].arrived, t1);

    EXPECT_EQ(arrivals.Note("/dev/b", {StoredPart(1, 1)}, t1)[0].arrived, t1) << "another port";
    EXPECT_TRUE(arrivals.Note("/dev/a", {}, t2).empty());
    // This listing also leaves out the part at index 1, which drops its time and prepares the next
    // check.
    EXPECT_EQ(arrivals.Note("/dev/a", {StoredPart(2, 2)}, t2)[0].arrived, t1)
        << "an empty listing forgets nothing";
    EXPECT_EQ(arrivals.Note("/dev/a", {StoredPart(1, 1)}, t2)[0].arrived, t2)
        << "gone at the last listing: a new part in that place";
    // Index 1 is still taken, but by sequence 2 instead of 1, so the place alone does not keep the
    // old time.
    EXPECT_EQ(arrivals.Note("/dev/a", {StoredPart(1, 2)}, t3)[0].arrived, t3)
        << "another part in the same place";
    // The listings of the other port since then have not touched this one, so its part keeps t1.
    EXPECT_EQ(arrivals.Note("/dev/b", {StoredPart(1, 1)}, t2)[0].arrived, t1);
}

}  // namespace
}  // namespace revovu
