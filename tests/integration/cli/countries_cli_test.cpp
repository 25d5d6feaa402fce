// revovu countries: the provider's list, one entry a line, in the user's language; exit status
// 1 and a message naming the provider when it is missing.
#include <stdlib.h>

#include <map>
#include <optional>

#include "cli_fixture.h"

namespace revovu::test {
namespace {

// Sets environment variables for the commands a test runs and puts the old values back.
class Environment {
  public:
    void Set(const char* name, const char* value) {
        if (!saved_.contains(name)) {
            const char* old = getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        }
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

class CountriesCli : public CliOnSim {
  protected:
    CliRun Countries(const char* lang) {
        environment_.Set("LC_ALL", nullptr);
        environment_.Set("LC_MESSAGES", nullptr);
        environment_.Set("LANG", lang);
        // Found beside librevovu.so.1, which the command links, with no search path given.
        environment_.Set("LD_LIBRARY_PATH", nullptr);
        return Run({"countries"});
    }
    static std::vector<std::string> LinesOf(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    Environment environment_;
};

TEST_F(CountriesCli, PrintsOneCountryALineInTheUsersLanguage) {
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "Deutschland (49)"},
        {"en_US.UTF-8", "Germany (49)"},
    };
    for (const auto& [lang, germany] : cases) {
        SCOPED_TRACE(lang);
        const CliRun run = Countries(lang);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const auto lines = LinesOf(run.out);
        EXPECT_GT(lines.size(), 200u);
        EXPECT_THAT(lines, ::testing::Contains(germany));
        EXPECT_THAT(lines, ::testing::Each(::testing::MatchesRegex("[^|]+ \\([0-9]+\\)")));
    }
}

TEST_F(CountriesCli, MissingProviderIsExitStatusOneAndSaysWhichFile) {
    environment_.Set("REVOVU_TELEPHONY_PROVIDER", File("absent.so").c_str());
    const CliRun run = Countries("en_US.UTF-8");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, ::testing::HasSubstr("librevovu-telephony.so.1"));
}

}  // namespace
}  // namespace revovu::test
