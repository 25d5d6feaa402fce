// Which dialog backend the environment asks for: a display means the graphical one (opened
// only when first asked something), none the headless one, and REVOVU_TOOLKIT overrides both.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <optional>
#include <string>

#include "platform/graphical_toolkit.h"
#include "platform/ui_toolkit.h"

namespace revovu::ui {
namespace {

// Environment unsets each of these that a case does not name, so the display of the machine
// running the tests cannot decide a result.
constexpr const char* kVariables[] = {"REVOVU_TOOLKIT", "DISPLAY", "WAYLAND_DISPLAY",
                                      "QT_QPA_PLATFORM"};

// Sets exactly those of the variables, and puts back what was there when it goes.
class Environment {
  public:
    explicit Environment(const std::map<std::string, std::string>& values) {
        for (const char* name : kVariables) {
            const char* old = getenv(name);
            // An unset variable is kept as nullopt, apart from one set to nothing, so that the
            // destructor can restore either. The value is copied because setenv may invalidate the
            // pointer from getenv.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            auto value = values.find(name);
            value != values.end() ? setenv(name, value->second.c_str(), 1) : unsetenv(name);
        }
    }
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        }
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

enum class Kind { Headless, Console, Graphical };

// A toolkit of none of the three types fails the test at the last check, although Headless is
// still returned.
Kind KindOf(const std::shared_ptr<Toolkit>& toolkit) {
    if (dynamic_cast<DeferredGraphicalToolkit*>(toolkit.get())) {
        return Kind::Graphical;
    }
    if (dynamic_cast<ConsoleToolkit*>(toolkit.get())) {
        return Kind::Console;
    }
    EXPECT_NE(dynamic_cast<HeadlessToolkit*>(toolkit.get()), nullptr);
    return Kind::Headless;
}

// An empty DISPLAY counts as no display, and an override with an unknown name, "gtk", is passed
// over, so the display decides. The graphical cases need no real display, because the deferred
// toolkit is only created here and never asked anything.
TEST(ToolkitChoice, TheDisplayAndTheOverrideChooseTheBackend) {
    struct Case {
        std::map<std::string, std::string> environment;
        Kind expected;
    } const cases[] = {
        {{}, Kind::Headless},
        {{{"DISPLAY", ":0"}}, Kind::Graphical},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, Kind::Graphical},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, Kind::Graphical},
        {{{"DISPLAY", ""}}, Kind::Headless},
        {{{"DISPLAY", ":0"}, {"REVOVU_TOOLKIT", "headless"}}, Kind::Headless},
        {{{"DISPLAY", ":0"}, {"REVOVU_TOOLKIT", "console"}}, Kind::Console},
        {{{"REVOVU_TOOLKIT", "console"}}, Kind::Console},
        {{{"REVOVU_TOOLKIT", "qt"}}, Kind::Graphical},
        {{{"REVOVU_TOOLKIT", "gtk"}}, Kind::Headless},
        {{{"REVOVU_TOOLKIT", "gtk"}, {"DISPLAY", ":0"}}, Kind::Graphical},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const auto& [name, value] : c.environment) {
            trace += name + "=" + value + " ";
        }
        SCOPED_TRACE(trace);
        Environment environment(c.environment);
        EXPECT_EQ(KindOf(DefaultToolkit()), c.expected);
    }
}

// Unlike the override in the environment, which gives the deferred toolkit even without a display,
// SelectToolkit refuses and leaves the current one in place.
TEST(ToolkitChoice, WithoutADisplayTheGraphicalBackendCannotBeChosen) {
    Environment environment({});
    SetToolkit(std::make_shared<ConsoleToolkit>());
    EXPECT_FALSE(SelectToolkit("qt"));
    EXPECT_EQ(KindOf(CurrentToolkit()), Kind::Console) << "what was there stays";
    EXPECT_EQ(GraphicalToolkit(), nullptr);
    // The toolkit is shared by the whole process, so the console one must not stay for later
    // tests.
    SetToolkit(nullptr);
}

}  // namespace
}  // namespace revovu::ui
