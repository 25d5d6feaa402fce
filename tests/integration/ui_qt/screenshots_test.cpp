// The program behind scripts/screenshots writes a PNG image of every page and dialog, in
// English and in German.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "run_program.h"

namespace revovu::test {
namespace {

namespace fs = std::filesystem;

// Runs the program named by the SCREENSHOTS environment variable once per language, each time into
// its own folder below a fresh temporary one, and collects the names of the files written. Every
// file must start with the eight-byte PNG signature; the buffer begins as zeros, so a shorter or
// unreadable file fails the comparison. Comparing the two sets of names then shows that no image
// is missing in one language only.
bool IsPng(const fs::path& file) {
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    char head[8] = {};
    std::ifstream(file, std::ios::binary).read(head, sizeof head);
    return std::string(head, sizeof head) == std::string(kSignature, 8);
}

TEST(Screenshots, EveryPageAndDialogIsWrittenInEachLanguage) {
    char pattern[] = "/tmp/revovu-shots-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    std::set<std::string> names[2];
    const char* languages[] = {"en_US.UTF-8", "de_DE.UTF-8"};
    for (int i = 0; i < 2; ++i) {
        const fs::path output = folder / languages[i];
        // LC_ALL and LC_MESSAGES outrank LANG, so both are removed from the environment first.
        const ProgramResult run = RunProgram({"env", "-u", "LC_ALL", "-u", "LC_MESSAGES",
                                              std::string("LANG=") + languages[i],
                                              getenv("SCREENSHOTS"), output.string()});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        for (const auto& entry : fs::directory_iterator(output)) {
            EXPECT_TRUE(IsPng(entry.path())) << entry.path();
            names[i].insert(entry.path().filename().string());
        }
    }
    EXPECT_EQ(names[0], names[1]) << "the same images in both languages";
    // The highest page number stands for its series, since the program stops a form at the first
    // page it cannot show.
    for (const char* expected :
         {"settings-4.png", "port-wizard-4.png", "device-properties-3.png", "service-3.png",
          "pin-1.png", "puk-1.png", "change-pin-1.png", "about-1.png", "message-1.png"}) {
        EXPECT_TRUE(names[0].contains(expected)) << expected;
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace revovu::test
