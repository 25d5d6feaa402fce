/*
 * Gathers the registered commands, lets CLI11 parse the command line and turns the outcome into
 * the exit status. Each CommandRegistration adds a name and a setup function to a shared list,
 * which has to be filled before main sorts it and runs the setups. The text check is added after
 * them, because it can reach only options that already exist. A command leaves its result through
 * ExitWith, and main returns it after a good parse; usage errors end with 2.
 */
#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "command.h"
#include "platform/host_text.h"
#include "unknown_subcommand.h"

namespace revovu::cli {
namespace {

// Built on first use, so a registration made during static initialisation in another source file
// finds the list ready whatever the order.
std::vector<std::pair<std::string, CommandSetup>>& Commands() {
    static std::vector<std::pair<std::string, CommandSetup>> commands;
    return commands;
}

int& Status() {
    static int status = 0;
    return status;
}

std::string NotTextReason() {
    return "not valid text in the host code page (" + HostCodePage() + ")";
}

// Every option and argument becomes text somewhere, so each is refused when it is not text:
// one check for all of them, added once every command has set its options up.
void CheckEveryOptionIsText(CLI::App& app) {
    // CLI11 takes an empty string as "accepted" and anything else as the error text. The value
    // itself is left unconverted.
    static const CLI::Validator isText(
        [](std::string& value) { return HostToInternal(value) ? std::string() : NotTextReason(); },
        "", "host text");
    for (CLI::Option* option : app.get_options()) {
        option->check(isText);
    }
    // Without a filter, get_subcommands gives just the parsed ones, and nothing is parsed yet.
    for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
        CheckEveryOptionIsText(*command);
    }
}

}  // namespace

std::string InternalText(std::string_view hostText, std::string_view source) {
    std::optional<std::string> text = HostToInternal(hostText);
    if (!text) {
        UsageError(std::string(source) + ": " + NotTextReason());
    }
    return *std::move(text);
}

CommandRegistration::CommandRegistration(std::string name, CommandSetup setup) {
    Commands().emplace_back(std::move(name), std::move(setup));
}

void ExitWith(int status) {
    Status() = status;
}
int ExitStatus() {
    return Status();
}

void UsageError(const std::string& message) {
    std::cerr << "revovu: " << message << "\n";
    // std::exit does not unwind the stack, so destructors of the callers' local objects do not
    // run.
    std::exit(2);
}

}  // namespace revovu::cli

int main(int argc, char** argv) {
    using namespace revovu::cli;
    CLI::App app{"revovu: SMS through GSM modems and phones on serial ports"};
    app.set_version_flag("--version", std::string("revovu ") + REVOVU_VERSION);
    app.require_subcommand(1);
    std::sort(Commands().begin(), Commands().end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [name, setup] : Commands()) {
        setup(app);
    }
    CheckEveryOptionIsText(app);
    // The help and version requests derive from ParseError, so they must be caught before it.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "revovu: " << UnknownSubcommand(app).value_or(e.what()) << "\n";
        return 2;
    }
    return ExitStatus();
}
