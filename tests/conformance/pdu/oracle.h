// Runs programs the conformance tests compare against: the python-gammu oracle in this
// directory, and the revovu command.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace revovu::test {

// One request to gammu_oracle.py; the answer, or a null value when the oracle did not run.
nlohmann::json AskGammu(const nlohmann::json& request);

// Runs a shell command line and gives its standard output; the exit status goes to status.
std::string RunCommand(const std::string& commandLine, int& status);

std::string ShellQuote(const std::string& text);

}  // namespace revovu::test
