// The build tree installed with cmake --install into a temporary prefix, used as a user and a
// host program use it: the programs, a host built with pkg-config and with find_package, the
// service's files, the manual pages and the completion.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "packaging_support.h"

namespace revovu::test {
namespace {

namespace fs = std::filesystem;

// Every test gets a fresh fixture, so it installs a tree of its own and moving it cannot disturb
// another test. prefix_ is the one record of where the tree lies now. Installed, Program and
// LibraryDir build their paths from it at each call, so they follow MoveTree, while a path taken
// before the move goes stale.
class InstalledTree : public ::testing::Test {
  protected:
    void SetUp() override {
        // An empty path means the temporary directory could not be made. Going on would turn
        // prefix_ into the relative path "installed" and install into the working directory.
        ASSERT_FALSE(temp_.path().empty());
        prefix_ = temp_.path() / "installed";
        auto install = RunWithout(
            {}, {CMAKE_COMMAND, "--install", BinaryDir().string(), "--prefix", prefix_.string()});
        // A fatal failure in SetUp keeps the test body from running, so no test works on half a
        // tree.
        ASSERT_EQ(install.exitCode, 0) << install.output;
    }

    // Moves the installed tree, as a user moves an unpacked tree: whatever names its old
    // place stops working.
    void MoveTree() {
        // The new place lies in the same temporary directory, so the rename stays on one file
        // system and TempDir still removes the tree.
        fs::path moved = temp_.path() / "moved";
        fs::rename(prefix_, moved);
        prefix_ = moved;
    }

    // An absolute argument would replace prefix_ in the join, so the install directories passed
    // here must be relative.
    fs::path Installed(const std::string& relative) const { return prefix_ / relative; }
    fs::path Program(const std::string& name) const {
        return Installed(REVOVU_INSTALL_BINDIR) / name;
    }
    fs::path LibraryDir() const { return Installed(REVOVU_INSTALL_LIBDIR); }

    // What the installed revovu says about its library: "NAME VERSION", as the consumer
    // prints it.
    std::string InstalledLibraryIdentity() {
        auto info = RunWithout({}, {Program("revovu").string(), "info", "--json"});
        EXPECT_EQ(info.exitCode, 0) << info.output;
        // Parsing without exceptions gives a discarded value for bad input. The caller's
        // comparison then fails and shows the text.
        auto json = nlohmann::json::parse(info.output, nullptr, false);
        if (json.is_discarded()) {
            return "(no JSON: " + info.output + ")";
        }
        // With the library "x" and API version 3 this gives "x 3\n". A missing api_version turns
        // into -1, which no good consumer output should match.
        return json.value("library", "") + " " + std::to_string(json.value("api_version", -1)) +
               "\n";
    }

    // Checks two things: that the loader takes the library from the installed tree, and that the
    // host prints what the installed revovu reports. Both sides of the first comparison are
    // canonical, so the links that lead to the library's file do not matter.
    void ExpectRunsWithInstalledLibrary(const fs::path& host) {
        EXPECT_EQ(LoadedRevovuLibrary(host), fs::canonical(LibraryDir() / "librevovu.so.1"));
        auto run = RunWithout({}, {host.string()});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output, InstalledLibraryIdentity());
    }

    TempDir temp_;
    fs::path prefix_;
};

TEST_F(InstalledTree, ProgramsRunWithTheInstalledLibraryAfterTheTreeMoved) {
    MoveTree();
    EXPECT_EQ(LoadedRevovuLibrary(Program("revovu")),
              fs::canonical(LibraryDir() / "librevovu.so.1"));
    struct Case {
        const char* program;
        const char* option;
        const char* begins;
    };
    for (const Case& c :
         {Case{"revovu", "--version", "revovu " REVOVU_VERSION "\n"},
          Case{"revovu", "--help", "revovu: "}, Case{"revovu-sim", "--help", "revovu-sim: "}}) {
        SCOPED_TRACE(std::string(c.program) + " " + c.option);
        auto run = RunWithout({}, {Program(c.program).string(), c.option});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        // rfind with position 0 can match only at the start, so this tests for a prefix without
        // searching the rest.
        EXPECT_EQ(run.output.rfind(c.begins, 0), 0u) << run.output;
    }
}

TEST_F(InstalledTree, RevovuFindsTheTelephonyProviderBesideTheLibraryAfterTheTreeMoved) {
    MoveTree();
    auto run = RunWithout({"LC_ALL=de_DE.UTF-8"}, {Program("revovu").string(), "countries"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The newlines on both sides make this a whole line, and one that is not the first of the
    // output.
    EXPECT_NE(run.output.find("\nDeutschland (49)\n"), std::string::npos) << run.output;
}

TEST_F(InstalledTree, PkgConfigBuildsAHostThatRunsAfterTheTreeMoved) {
    MoveTree();
    const std::string searchPath = "PKG_CONFIG_PATH=" + (LibraryDir() / "pkgconfig").string();
    // Asks pkg-config for one variable and resolves dots and links, so that the result compares
    // with a canonical path. Empty output becomes an empty path, as there is no first word to
    // take.
    auto variable = [&](const std::string& name) {
        auto run = RunWithout({searchPath}, {"pkg-config", "--variable=" + name, "revovu"});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return fs::weakly_canonical(Words(run.output).empty() ? "" : Words(run.output)[0]);
    };
    EXPECT_EQ(variable("includedir"), fs::canonical(Installed(REVOVU_INSTALL_INCLUDEDIR)));
    EXPECT_EQ(variable("libdir"), fs::canonical(LibraryDir()));

    auto flags = RunWithout({searchPath}, {"pkg-config", "--cflags", "--libs", "revovu"});
    ASSERT_EQ(flags.exitCode, 0) << flags.output;
    fs::path host = temp_.path() / "pkg-config-host";
    // The host lies outside the installed tree and runs without LD_LIBRARY_PATH, so the run path
    // is what leads it to the library.
    std::vector<std::string> build{
        C_COMPILER, (SourceDir() / CONSUMER_SOURCE_DIR / "consumer.c").string(), "-o",
        host.string(), "-Wl,-rpath," + variable("libdir").string()};
    // The flags follow the source file, since a linker may drop a library named before anything
    // needs it. Words splits at white space and knows no quoting, so a flag must not contain a
    // blank.
    for (const auto& word : Words(flags.output + " " + CONSUMER_LINK_FLAGS)) {
        build.push_back(word);
    }
    auto compiled = RunWithout({}, build);
    ASSERT_EQ(compiled.exitCode, 0) << compiled.output;
    ExpectRunsWithInstalledLibrary(host);
}

TEST_F(InstalledTree, FindPackageBuildsHostsUnderTheTargetNameAndTheOldOne) {
    MoveTree();
    fs::path build = temp_.path() / "consumer-build";
    // The prefix path leads find_package to the moved tree. The consumer is configured from
    // nothing in a new directory, so no cached path can stand in for it.
    auto configured =
        RunWithout({}, {CMAKE_COMMAND, "-S", (SourceDir() / CONSUMER_SOURCE_DIR).string(), "-B",
                        build.string(), "-G", CMAKE_GENERATOR, "-DCMAKE_C_COMPILER=" C_COMPILER,
                        "-DCMAKE_EXE_LINKER_FLAGS=" CONSUMER_LINK_FLAGS,
                        "-DCMAKE_PREFIX_PATH=" + prefix_.string()});
    ASSERT_EQ(configured.exitCode, 0) << configured.output;
    auto built = RunWithout({}, {CMAKE_COMMAND, "--build", build.string()});
    ASSERT_EQ(built.exitCode, 0) << built.output;
    for (const char* host : {"consumer", "consumer_old_name"}) {
        SCOPED_TRACE(host);
        ExpectRunsWithInstalledLibrary(build / host);
    }
}

// The tree stays where it was installed here, because the unit names its program by absolute path.
TEST_F(InstalledTree, ServiceFilesAreValidForSystemd) {
    fs::path unit = Installed(REVOVU_SYSTEMD_UNIT_DIR) / "revovu.service";
    // verify also finds the program the unit starts and the manual pages it names.
    auto verified = RunWithout({"MANPATH=" + Installed(REVOVU_INSTALL_MANDIR).string()},
                               {"systemd-analyze", "verify", unit.string()});
    EXPECT_EQ(verified.exitCode, 0) << verified.output;
    // Warnings count as failures too, even where verify exits with 0.
    EXPECT_EQ(verified.output, "");
    EXPECT_NE(ReadFile(unit).find("\nExecStart=" + Program("revovu").string() + " daemon\n"),
              std::string::npos)
        << ReadFile(unit);

    // The empty root hides the machine's own users and groups. A revovu group already present
    // there would otherwise keep the expected line from being printed.
    TempDir root;
    auto users = RunWithout({}, {"systemd-sysusers", "--root=" + root.path().string(), "--dry-run",
                                 (Installed(REVOVU_SYSUSERS_DIR) / "revovu.conf").string()});
    EXPECT_EQ(users.exitCode, 0) << users.output;
    EXPECT_NE(users.output.find("Creating group 'revovu'"), std::string::npos) << users.output;
}

TEST_F(InstalledTree, ManualPagesAreWhereManLooksAndRenderWithoutWarnings) {
    const fs::path manDir = Installed(REVOVU_INSTALL_MANDIR);
    for (const auto& [name, section] : {std::pair{"revovu", "1"}, std::pair{"revovu-sim", "1"},
                                        std::pair{"revovu-daemon", "8"}}) {
        SCOPED_TRACE(name);
        auto found = RunWithout({"MANPATH=" + manDir.string()}, {"man", "-w", section, name});
        EXPECT_EQ(found.exitCode, 0) << found.output;
        fs::path page =
            manDir / (std::string("man") + section) / (std::string(name) + "." + section + ".gz");
        // man must print exactly the installed page, so a page of the same name elsewhere on the
        // machine does not pass.
        EXPECT_EQ(found.output, page.string() + "\n");
        // The page's path goes in as $1, so the shell does not interpret it. With -z groff prints
        // no page, only its warnings. The pipe's status is that of groff, but a complaint from
        // gzip still shows in the output, which must be empty.
        auto rendered = RunWithout(
            {}, {"sh", "-c", "gzip -dc \"$1\" | groff -man -ww -z", "sh", page.string()});
        EXPECT_EQ(rendered.exitCode, 0) << rendered.output;
        EXPECT_EQ(rendered.output, "");
    }
}

TEST_F(InstalledTree, BashCompletionOffersCommandsOptionsAndFiles) {
    const fs::path completion = Installed(REVOVU_BASH_COMPLETION_DIR) / "revovu";
    const std::string registryFile = (temp_.path() / "saved.reg").string();
    std::ofstream(registryFile) << "";
    // The words typed so far; the last one is the word being completed.
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> offered;
    };
    // Values of options must not be taken for commands: after "port add --baud 9600" the
    // completion still has to offer the options of port add. An empty list means that nothing may
    // be offered, as for the number after --to.
    const std::vector<Case> cases = {
        {{"revovu", "se"}, {"send", "service"}},
        {{"revovu", "port", "a"}, {"add"}},
        {{"revovu", "port", "add", "--baud", "9600", "--p"}, {"--parity", "--pin-stdin"}},
        {{"revovu", "device", "--port", "/dev/ttyUSB0", "i"}, {"info"}},
        {{"revovu", "device", "--port", "/dev/ttyUSB0", "phonebook", "--s"}, {"--storage"}},
        {{"revovu", "service", "edit", "--resend", "2", "--no-s"},
         {"--no-splitting", "--no-status-report"}},
        {{"revovu", "daemon", "--on"}, {"--on-receive"}},
        {{"revovu", "send", "--to", ""}, {}},
        {{"revovu", "reg", "export", "-o", (temp_.path() / "sav").string()}, {registryFile}},
        {{"revovu", "--v"}, {"--version"}},
    };
    for (const Case& c : cases) {
        std::string typed;
        for (const auto& word : c.words) {
            typed += word + " ";
        }
        SCOPED_TRACE(typed);
        // compopt talks to readline, which a script has not.
        std::vector<std::string> argv{
            "bash", "-c",
            "source \"$1\"; shift; compopt() { :; }; COMP_WORDS=(\"$@\"); "
            "COMP_CWORD=$(($# - 1)); _revovu; printf '%s\\n' \"${COMPREPLY[@]}\"",
            "bash", completion.string()};
        // The script becomes $1 and is shifted away, which leaves the typed words as COMP_WORDS.
        // For "revovu port a" three words remain, so COMP_CWORD is 2 and points at "a".
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        auto run = RunWithout({}, argv);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        auto offered = Lines(run.output);
        // printf writes one empty line even when COMPREPLY is empty, which would otherwise count
        // as an offer.
        std::erase(offered, "");
        EXPECT_EQ(offered, c.offered) << run.output;
    }
}

}  // namespace
}  // namespace revovu::test
