// One AT command line split into its commands, as a V.25ter command interpreter reads it:
// "AT" then basic commands (E0, V1, &F, S0=0) and extended ones (+CMGF=1) separated by ";".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace revovu::sim {

enum class CommandForm { Action, Query, Test, Set };

struct AtCommand {
    std::string name;  // upper case: "E", "&F", "S0", "+CMGF"
    CommandForm form = CommandForm::Action;
    std::string args;  // as received; for basic commands the digits after the name
};

// The commands of one line, or nothing when the line is not a well-formed AT command line.
// Text before the first "AT" is line noise a modem skips.
std::optional<std::vector<AtCommand>> ParseCommandLine(std::string_view line);

// True when the line holds "AT" at all: a line without it is noise and gets no answer.
bool HasAtPrefix(std::string_view line);

// One field of an argument list: quoted fields keep their text without the quotes.
struct Argument {
    std::string text;
    bool quoted = false;
};

// Splits "a, \"b,c\",,d" at commas outside quotes, trimming blanks; nothing when a quote is
// left open.
std::optional<std::vector<Argument>> SplitArguments(std::string_view args);

// The decimal value of a whole unquoted field, or nothing.
std::optional<int> ToNumber(const Argument& argument);

// The value of an argument text that is one plain number, or nothing.
std::optional<int> SingleNumber(std::string_view args);

// Every field a plain number (an empty field keeps the given default); nothing otherwise.
std::optional<std::vector<int>> NumberList(std::string_view args, const std::vector<int>& defaults);

}  // namespace revovu::sim
