// The "|" lists of the registry: how names are taken out and how one is removed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/name_list.h"

namespace revovu {
namespace {

TEST(NameList, EachNameEndsAtItsSeparatorAndATailIsNoName) {
    struct Case {
        const char* list;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"", {}},    {"A|B|", {"A", "B"}},      {"A|B", {"A"}},
        {"|", {""}}, {"A||B|", {"A", "", "B"}}, {"Office|office|", {"Office", "office"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitNameList(c.list), c.names) << c.list;
    }
}

TEST(NameList, RemovingANameTakesEveryOccurrenceAndNothingElse) {
    struct Case {
        const char* list;
        const char* name;
        const char* result;
    };
    const Case cases[] = {
        {"A|AB|A|", "A", "AB|"},  // AB survives the removal of A
        {"A|A|", "A", ""},        // adjacent duplicates go too
        {"X|Y|Z|", "Y", "X|Z|"}, {"BA|AB|", "A", "BA|AB|"},
        {"A|B", "A", "B"},                              // the unterminated tail is kept as it was
        {"A|B", "B", "A|B"},     {"A|B|", "", "A|B|"},  // an empty name changes nothing
        {"A||B|", "", "A||B|"},  {"", "A", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RemoveFromNameList(c.list, c.name), c.result) << c.list << " - " << c.name;
    }
}

}  // namespace
}  // namespace revovu
