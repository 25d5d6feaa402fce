/*
 * Runs one table of texts through the three trims, which take white space off both ends, the left
 * or the right.
 */
#include "platform/text_trim.h"

#include <gtest/gtest.h>

#include <string>

namespace revovu {
namespace {

TEST(TextTrim, WhiteSpaceOffBothEndsAndNothingElse) {
    struct Case {
        const char* name;
        std::string text;
        std::string trimmed;
        std::string left;
        std::string right;
    };
    const Case cases[] = {
        {"each_of_the_six", " \t\r\n\v\fx y\f\v\n\r\t ", "x y", "x y\f\v\n\r\t ", " \t\r\n\v\fx y"},
        {"inner_white_space_stays", "a \r\n b", "a \r\n b", "a \r\n b", "a \r\n b"},
        {"only_white_space", " \r\n\t", "", "", ""},
        {"empty", "", "", "", ""},
        {"no_break_space_is_text", "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},
        {"next_line_is_text", "\x85x", "\x85x", "\x85x", "\x85x"},
        {"nul_is_text", std::string("\0x\0", 3), std::string("\0x\0", 3), std::string("\0x\0", 3),
         std::string("\0x\0", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Trim(c.text), c.trimmed);
        EXPECT_EQ(TrimLeft(c.text), c.left);
        EXPECT_EQ(TrimRight(c.text), c.right);
    }
}

}  // namespace
}  // namespace revovu
