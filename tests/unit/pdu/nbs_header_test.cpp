/*
 * Checks how CNbsHeader cuts a text into segments of at most 160 characters, each led by an
 * optional prefix and a 22-character header. Split fills the caller's list and returns the number
 * of segments: 1 for a text sent without a header, 0 for one that can't be split. The splitter
 * keeps its prefix and a reference counter between calls, and the counter moves on just when a
 * text is really split. Tests that reuse a splitter therefore depend on the order of their calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdu/nbs_header.h"
#include "test_texts.h"

namespace revovu {
namespace {

// numbers holds six hexadecimal digits: reference, segment count and segment index, two each. With
// 14 characters before and two after them the header is 22 long.
std::string Header(const char* numbers) {
    return std::string("//SCKL15CC15CC") + numbers + " \r";
}

// A list that still holds something must come back holding only the segments.
std::vector<std::string> StaleList() {
    return {"stale", "entries"};
}

// A segment has 160 - 22 = 138 characters for text, so 161 splits into 138 + 23. The count has two
// hexadecimal digits, which makes 255 segments the most.
TEST(NbsHeader, SegmentBoundaries) {
    struct Case {
        const char* name;
        size_t textLength;
        std::vector<size_t> chunkLengths;  // empty: not split, the text alone
    };
    const Case cases[] = {
        {"160_fits_without_header", 160, {}},
        {"161_two_segments", 161, {138, 23}},
        {"276_two_full_segments", 276, {138, 138}},
        {"277_three_segments", 277, {138, 138, 1}},
        {"255_full_segments", 255 * 138, std::vector<size_t>(255, 138)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = test::Letters(c.textLength);
        CNbsHeader splitter;
        std::vector<std::string> list = StaleList();
        const int count = splitter.Split(list, text);
        if (c.chunkLengths.empty()) {
            EXPECT_EQ(count, 1);
            EXPECT_EQ(list, std::vector<std::string>{text});
            EXPECT_EQ(splitter.referenceCounter(), 1);  // no reference consumed
            continue;
        }
        ASSERT_EQ(count, static_cast<int>(c.chunkLengths.size()));
        ASSERT_EQ(list.size(), c.chunkLengths.size());
        std::string joined;
        for (size_t i = 0; i < list.size(); ++i) {
            // Six digits and the terminating zero; count and index stay at or below 255, so
            // neither needs a third digit.
            char numbers[7];
            std::snprintf(numbers, sizeof numbers, "01%02X%02X", count, static_cast<int>(i + 1));
            EXPECT_EQ(list[i].substr(0, 22), Header(numbers));
            EXPECT_EQ(list[i].size(), 22 + c.chunkLengths[i]);
            EXPECT_LE(list[i].size(), 160u);
            joined += list[i].substr(22);
        }
        EXPECT_EQ(joined, text);
        EXPECT_EQ(splitter.referenceCounter(), 2);
    }
}

// The prefix counts towards the 160 and is repeated in each segment: 4 + 156 still fits, and
// beyond that a segment has 160 - 4 - 22 = 134 characters for text.
TEST(NbsHeader, PrefixGoesBeforeEveryHeaderAndShrinksTheChunk) {
    CNbsHeader splitter;
    splitter.SetPrefix("ABC:");
    std::vector<std::string> list;
    ASSERT_EQ(splitter.Split(list, std::string(156, 'x')), 1);
    EXPECT_EQ(list[0], "ABC:" + std::string(156, 'x'));  // 160 with the prefix: no header

    ASSERT_EQ(splitter.Split(list, std::string(157, 'x')), 2);
    EXPECT_EQ(list[0], "ABC:" + Header("010201") + std::string(134, 'x'));
    EXPECT_EQ(list[1], "ABC:" + Header("010202") + std::string(23, 'x'));
}

// A prefix of 138 and the header fill the segment and leave no room for text. A prefix of 37
// leaves 101, so 255 * 101 + 1 characters would need a 256th segment. Failure returns 0, empties
// the list and uses up no reference.
TEST(NbsHeader, TextsThatCannotBeSplit) {
    struct Case {
        const char* name;
        size_t prefixLength;
        size_t textLength;
    };
    const Case cases[] = {
        {"prefix_of_138", 138, 23},
        {"prefix_of_150", 150, 11},
        {"more_than_255_chunks", 0, 255 * 138 + 1},
        {"more_than_255_chunks_with_prefix", 37, 255 * 101 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNbsHeader splitter;
        splitter.SetPrefix(std::string(c.prefixLength, 'p'));
        std::vector<std::string> list = StaleList();
        EXPECT_EQ(splitter.Split(list, std::string(c.textLength, 't')), 0);
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(splitter.referenceCounter(), 1);
    }
    CNbsHeader splitter;
    splitter.SetPrefix(std::string(137, 'p'));
    std::vector<std::string> list;
    EXPECT_EQ(splitter.Split(list, std::string(24, 't')), 24);  // one character per segment
}

// One character is one code of the default alphabet however many bytes its UTF-8 form takes:
// the sizes count characters, and no cut falls inside one.
TEST(NbsHeader, CountsAndCutsCharactersNotBytes) {
    const std::string e = "\xC3\xA9";  // é, two bytes
    using test::Repeated;
    CNbsHeader splitter;
    std::vector<std::string> list;
    ASSERT_EQ(splitter.Split(list, Repeated(e, 160)), 1);
    EXPECT_EQ(list[0], Repeated(e, 160));

    // The leading single byte puts each é at an odd offset, so a cut after 138 bytes would fall
    // inside one.
    ASSERT_EQ(splitter.Split(list, "a" + Repeated(e, 160)), 2);
    EXPECT_EQ(list[0], Header("010201") + "a" + Repeated(e, 137));
    EXPECT_EQ(list[1], Header("010202") + Repeated(e, 23));

    splitter.SetPrefix(Repeated(e, 4));
    ASSERT_EQ(splitter.Split(list, Repeated(e, 157)), 2);
    // Reference 02, because the first call needed no header and the second took 01.
    EXPECT_EQ(list[0], Repeated(e, 4) + Header("020201") + Repeated(e, 134));
    EXPECT_EQ(list[1], Repeated(e, 4) + Header("020202") + Repeated(e, 23));
}

TEST(NbsHeader, ReferencesCountUpAndWrapAfterFF) {
    CNbsHeader splitter;
    std::vector<std::string> list;
    const std::string longText(200, 'x');
    for (int expected = 1; expected <= 255; ++expected) {
        ASSERT_EQ(splitter.Split(list, longText), 2);
        char reference[3];
        std::snprintf(reference, sizeof reference, "%02X", expected);
        ASSERT_EQ(list[0].substr(14, 2), reference);
        // A short text in the middle of the run must not move the counter: the next split still
        // has to show 04.
        if (expected == 3) {
            ASSERT_EQ(splitter.Split(list, "short"), 1);  // consumes nothing
        }
    }
    // After FF the reference goes back to 01; 00 is skipped.
    ASSERT_EQ(splitter.Split(list, longText), 2);
    EXPECT_EQ(list[0].substr(14, 2), "01");
    EXPECT_EQ(list[1].substr(14, 6), "010202");
}

}  // namespace
}  // namespace revovu
