// The manual pages (and the completion made from them) name every command and option the
// programs take, and none they do not: each page's command tree against the programs' --help.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "packaging_support.h"

namespace revovu::test {
namespace {

namespace fs = std::filesystem;

struct Command {
    std::set<std::string> commands;
    std::set<std::string> options;
};

// The spellings of one option line of a help text ("-o,--output TEXT", "--smsc,--no-smsc{false}").
void AddSpellings(const std::string& line, std::set<std::string>& options) {
    std::string first = Words(line)[0];
    std::size_t start = 0;
    while (start <= first.size()) {
        std::size_t end = first.find(',', start);
        std::string spelling = first.substr(start, end - start);
        spelling = spelling.substr(0, spelling.find('{'));
        if (spelling != "-h" && spelling != "--help") {
            options.insert(spelling);
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
}

// The subcommands and options of one --help text of the programs. Descriptions that wrap are
// indented far to the right; option groups have an "Options:" heading of their own.
Command ParseHelp(const std::string& text) {
    Command command;
    enum class Part { Other, Commands, Options } part = Part::Other;
    for (const auto& line : Lines(text)) {
        const std::size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos) {
            part = Part::Other;
        } else if (line.substr(indent) == "Subcommands:") {
            part = Part::Commands;
        } else if (line.substr(indent) == "Options:") {
            part = Part::Options;
        } else if (part == Part::Commands && indent == 2) {
            command.commands.insert(Words(line)[0]);
        } else if (part == Part::Options && indent < 8 && line[indent] == '-') {
            AddSpellings(line, command.options);
        }
    }
    return command;
}

using Tree = std::map<std::string, Command>;

// Every command below the path words of program, by its --help, keyed as the pages key them:
// the words after the program's name ("" for the program itself).
void ReadProgramTree(const std::string& program, const std::vector<std::string>& path, Tree& tree) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), path.begin(), path.end());
    argv.push_back("--help");
    auto help = RunWithout({}, argv);
    std::string key;
    for (const auto& word : path) {
        key += (key.empty() ? "" : " ") + word;
    }
    EXPECT_EQ(help.exitCode, 0) << key << ": " << help.output;
    tree[key] = ParseHelp(help.output);
    for (const auto& sub : tree[key].commands) {
        auto below = path;
        below.push_back(sub);
        ReadProgramTree(program, below, tree);
    }
}

Tree ReadPageTree(const std::string& page) {
    auto run = RunWithout({}, {PYTHON3, (SourceDir() / "packaging/man/pages.py").string(), "tree",
                               (SourceDir() / "packaging/man" / page).string()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    Tree tree;
    auto json = nlohmann::json::parse(run.output, nullptr, false);
    if (json.is_discarded()) {
        ADD_FAILURE() << page << ": " << run.output;
        return tree;
    }
    for (const auto& [path, node] : json.items()) {
        Command& command = tree[path];
        for (const auto& name : node["commands"]) {
            command.commands.insert(name.get<std::string>());
        }
        for (const auto& [name, value] : node["options"].items()) {
            if (name != "-h" && name != "--help") {
                command.options.insert(name);
            }
        }
    }
    return tree;
}

void ExpectSameTree(const Tree& program, const Tree& page, const std::string& name) {
    for (const auto& [path, command] : program) {
        SCOPED_TRACE(name + " " + path);
        auto documented = page.find(path);
        if (documented == page.end()) {
            ADD_FAILURE() << "the page has no section for this command";
            continue;
        }
        EXPECT_EQ(documented->second.commands, command.commands) << "(page, then program)";
        EXPECT_EQ(documented->second.options, command.options) << "(page, then program)";
    }
}

TEST(ManualPages, NameTheCommandsAndOptionsOfThePrograms) {
    Tree revovu;
    ReadProgramTree(REVOVU_CLI, {}, revovu);
    // revovu daemon has a page of its own.
    Tree daemon;
    for (auto it = revovu.begin(); it != revovu.end();) {
        if (it->first == "daemon" || it->first.rfind("daemon ", 0) == 0) {
            daemon.insert(*it);
            it = revovu.erase(it);
        } else {
            ++it;
        }
    }
    revovu[""].commands.erase("daemon");
    ExpectSameTree(revovu, ReadPageTree("revovu.1.page"), "revovu");
    ExpectSameTree(daemon, ReadPageTree("revovu-daemon.8.page"), "revovu");

    Tree sim;
    ReadProgramTree(REVOVU_SIM_PROGRAM, {}, sim);
    ExpectSameTree(sim, ReadPageTree("revovu-sim.1.page"), "revovu-sim");
}

}  // namespace
}  // namespace revovu::test
