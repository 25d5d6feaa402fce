// Each subcommand of the revovu command lives in a file of its own and registers itself here.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <string_view>

namespace revovu::cli {

// Adds a subcommand to the application; the subcommand's callback does the work and sets the
// exit status through ExitWith.
using CommandSetup = std::function<void(CLI::App& app)>;

struct CommandRegistration {
    CommandRegistration(std::string name, CommandSetup setup);
};

// The exit status the program ends with (0 unless a command set another).
void ExitWith(int status);
int ExitStatus();

// Bad usage found by a command itself: one line on stderr, exit status 2.
[[noreturn]] void UsageError(const std::string& message);

// Host text as internal text. Every option and argument was checked while the command line
// was parsed, so for them this cannot fail; text from elsewhere (stdin, a terminal) that is not
// valid in the host code page is bad usage, with a message naming its source.
std::string InternalText(std::string_view hostText, std::string_view source = "an argument");

}  // namespace revovu::cli
