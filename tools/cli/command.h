// Each subcommand of the revovu command lives in a file of its own and registers itself here.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>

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

}  // namespace revovu::cli
