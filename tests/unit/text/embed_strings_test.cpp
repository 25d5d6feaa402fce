// The build step that embeds the string tables: it accepts well-formed tables and fails, naming
// the fault, on anything that would give a table the two languages disagree on.
#include <gtest/gtest.h>

#include <stdlib.h>  // mkdtemp
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace revovu {
namespace {

namespace fs = std::filesystem;

struct RunResult {
    // The exit code of cmake, or -1 when it could not be started or did not exit normally.
    int status;
    std::string output;  // what cmake printed, both streams
};

class EmbedStrings : public ::testing::Test {
  protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X's in place with the name of the folder
        // it made.
        char pattern[] = "/tmp/revovu-embed-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writes both tables, runs the cmake script on them through the shell and collects what it
    // prints. The 2>&1 matters because cmake writes its errors to the second stream, where the
    // tests look for the reason of a failure.
    RunResult Run(const std::string& english, const std::string& german) {
        Write("en.txt", english);
        Write("de.txt", german);
        const std::string command =
            Quoted(REVOVU_TEST_CMAKE) + " -DENGLISH=" + Quoted(dir_ / "en.txt") +
            " -DGERMAN=" + Quoted(dir_ / "de.txt") + " -DOUTPUT=" + Quoted(output()) + " -P " +
            Quoted(REVOVU_TEST_SOURCE_DIR "/cmake/embed_strings.cmake") + " 2>&1";
        RunResult result{-1, ""};
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return result;
        char buffer[512];
        // Reads to the end before pclose, so cmake cannot get stuck on a full pipe while it is
        // being waited for.
        while (fgets(buffer, sizeof buffer, pipe))
            result.output += buffer;
        const int status = pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }
    std::string output() const { return (dir_ / "out.cpp").string(); }
    // Gives an empty string if the run left no output file.
    std::string Generated() const {
        std::ifstream in(output());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

  private:
    // Keeps spaces in a path from splitting the shell command; the path itself must hold no single
    // quote.
    static std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }
    void Write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // cmake reads it.
        std::ofstream(dir_ / name) << text;
    }
    fs::path dir_;
};

// The input mixes what a table may contain: comments, blank lines, a tab or a space after the
// identifier, trailing spaces, and line ends with or without a carriage return. The semicolon
// matters because CMake separates list items with it and could split the text there.
TEST_F(EmbedStrings, WellFormedTablesGiveOneRowPerIdentifierInOrder) {
    const RunResult run =
        Run("# comment\n\n20\t\"Twenty; with a semicolon\"\n3\t\"Three \\\"quoted\\\"\\r\\n\"\r\n",
            "3\t\"Drei \\\"zitiert\\\"\\r\\n\"\n20 \"Zwanzig; über\"  \n");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string generated = Generated();
    EXPECT_NE(
        generated.find("{3, \"Three \\\"quoted\\\"\\r\\n\",\n     \"Drei \\\"zitiert\\\"\\r\\n\"}"),
        std::string::npos)
        << generated;
    EXPECT_NE(generated.find("{20, \"Twenty; with a semicolon\",\n     \"Zwanzig; über\"}"),
              std::string::npos)
        << generated;
    // Both tables are read, but English lists 20 first. The order must be by number, as sorting by
    // text would put "20" before "3".
    EXPECT_LT(generated.find("{3,"), generated.find("{20,"));
}

TEST_F(EmbedStrings, RefusesTablesThatDisagreeOrAreMalformed) {
    struct Case {
        const char* what;
        std::string english;
        std::string german;
        std::string message;  // part of the failure text
    };
    // Each case spoils a single thing. "01" counts as a second 1 because identifiers are compared
    // as numbers, and an identifier missing on either side is refused, not filled in from the
    // other language.
    const Case cases[] = {
        {"missing in German", "1\t\"One\"\n2\t\"Two\"\n", "1\t\"Eins\"\n", "identifier 2 is in"},
        {"missing in English", "1\t\"One\"\n", "1\t\"Eins\"\n7\t\"Sieben\"\n",
         "identifier 7 is in"},
        {"twice", "1\t\"One\"\n01\t\"Again\"\n", "1\t\"Eins\"\n", "appears twice"},
        {"unknown escape", "1\t\"One\\x41\"\n", "1\t\"Eins\"\n", "unknown escape"},
        {"bare quote", "1\t\"One\"\n", "1\t\"Ei\"ns\"\n", "a double quote"},
        {"no quotes", "1\tOne\n", "1\t\"Eins\"\n", "expected"},
        {"no identifier", "\"One\"\n", "1\t\"Eins\"\n", "expected"},
        {"empty tables", "# nothing\n", "", "no entries"},
    };
    for (const Case& c : cases) {
        const RunResult run = Run(c.english, c.german);
        EXPECT_NE(run.status, 0) << c.what;
        // A failing status alone could come from some other error, such as a script that was not
        // found, so the message must name the expected fault.
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.what << ": " << run.output;
    }
}

}  // namespace
}  // namespace revovu
