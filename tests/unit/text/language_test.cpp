// Which language the string table speaks, from the locale variables.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/string_table.h"

namespace revovu {
namespace {

// The order matches the indexes of saved_ and, as the cases below show, falling precedence: LC_ALL
// beats LC_MESSAGES, which beats LANG.
constexpr const char* kVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

// Sets the three variables for one test and restores them afterwards.
class LocaleEnvironment : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            const char* value = getenv(kVariables[i]);
            // Copied into a string because a later setenv may invalidate the pointer from getenv.
            // An unset variable becomes nullopt, which keeps it apart from one set to an empty
            // string.
            saved_[i] = value ? std::optional<std::string>(value) : std::nullopt;
        }
    }
    void TearDown() override {
        for (int i = 0; i < 3; ++i)
            Set(kVariables[i], saved_[i]);
    }
    static void Set(const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

  private:
    std::optional<std::string> saved_[3];
};

// A value such as "C" counts as set and ends the search, so LC_MESSAGES "C" with LANG "de_DE"
// gives English, while an empty LC_ALL is passed over in favour of the next variable.
TEST_F(LocaleEnvironment, PicksTheFirstVariableSet) {
    using V = std::optional<std::string>;
    struct Case {
        V lcAll, lcMessages, lang;
        Language expected;
    };
    const Case cases[] = {
        {{}, {}, {}, Language::English},
        {{}, {}, "de_DE.UTF-8", Language::German},
        {{}, {}, "de", Language::German},
        {{}, {}, "de_AT@euro", Language::German},
        {{}, {}, "en_US", Language::English},
        {{}, {}, "C", Language::English},
        {{}, {}, "POSIX", Language::English},
        {"en_US.UTF-8", {}, "de_DE.UTF-8", Language::English},  // LC_ALL over LANG
        {"de_CH.UTF-8", "en_GB", "en_US", Language::German},
        {{}, "de_DE", "en_US", Language::German},  // LC_MESSAGES over LANG
        {{}, "C", "de_DE", Language::English},
        {"", "", "de_DE", Language::German},  // empty counts as not set
        {"", "en_US", "de_DE", Language::English},
        {{}, {}, "dk_DK", Language::English},
        {{}, {}, "d", Language::English},
    };
    // Each row writes or unsets all three variables, so nothing carries over from the row before.
    for (const Case& c : cases) {
        Set("LC_ALL", c.lcAll);
        Set("LC_MESSAGES", c.lcMessages);
        Set("LANG", c.lang);
        EXPECT_EQ(CurrentLanguage(), c.expected)
            << "LC_ALL=" << c.lcAll.value_or("(unset)")
            << " LC_MESSAGES=" << c.lcMessages.value_or("(unset)")
            << " LANG=" << c.lang.value_or("(unset)");
    }
}

TEST_F(LocaleEnvironment, LoadStringFollowsTheLanguage) {
    // Either of these would win over LANG if the caller's environment had it set.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(LoadString(135), "einem unbekannten Absender");
    // No reload stands between the two calls: the language must follow the environment at each
    // LoadString, not stay as first found.
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(LoadString(135), "an unknown sender");
}

}  // namespace
}  // namespace revovu
