// A command line that names a subcommand that does not exist: which word it was, and the
// subcommand meant when one is close to it.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

namespace revovu::cli {

// After a failed parse: "unknown subcommand: port ad (did you mean port add?)" when the first
// word left over stands where a subcommand of the last one chosen was expected; nothing
// otherwise.
std::optional<std::string> UnknownSubcommand(CLI::App& app);

}  // namespace revovu::cli
