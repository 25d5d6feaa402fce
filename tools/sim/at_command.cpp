/*
 * Parses modem command lines and their argument texts, keeping no state between calls.
 * ParseCommandLine finds the "AT" and hands each position to ReadExtended or ReadBasic, which move
 * the shared pos past what they took; one command that fails rejects the whole line. The args of a
 * command stay raw text, quotes included, in the form that SplitArguments takes apart.
 * SingleNumber and NumberList build on that split and on ToNumber.
 */
#include "at_command.h"

#include <cctype>
#include <charconv>

namespace revovu::sim {
namespace {

char Upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAlpha(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

std::optional<size_t> FindAt(std::string_view line) {
    // Written as i + 1 < size because size() - 1 would wrap round on an empty line.
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        if (Upper(line[i]) == 'A' && Upper(line[i + 1]) == 'T') {
            return i;
        }
    }
    return std::nullopt;
}

// Extended command: "+NAME", then "=?", "?", "=args" up to an unquoted ";", or nothing.
std::optional<AtCommand> ReadExtended(std::string_view body, size_t& pos) {
    AtCommand command;
    // The caller has checked this first character, so it is taken as it is, and a name of one
    // character below means a bare "+".
    command.name += body[pos++];
    while (pos < body.size() && (IsAlpha(body[pos]) || IsDigit(body[pos]))) {
        command.name += Upper(body[pos++]);
    }
    if (command.name.size() < 2) {
        return std::nullopt;
    }
    // Tested before the plain "=", or "+CMGF=?" would be read as a Set with the argument "?".
    if (body.substr(pos, 2) == "=?") {
        command.form = CommandForm::Test;
        pos += 2;
    } else if (pos < body.size() && body[pos] == '?') {
        command.form = CommandForm::Query;
        pos += 1;
    } else if (pos < body.size() && body[pos] == '=') {
        command.form = CommandForm::Set;
        bool inQuotes = false;
        for (++pos; pos < body.size() && (inQuotes || body[pos] != ';'); ++pos) {
            // Each quote flips the state, so the ";" in +X="a;b" belongs to the argument. The
            // quotes are kept in args, since SplitArguments needs them.
            inQuotes ^= body[pos] == '"';
            command.args += body[pos];
        }
        if (inQuotes) {
            return std::nullopt;
        }
    }
    if (pos < body.size() && body[pos] == ';') {
        ++pos;
    } else if (pos < body.size()) {
        return std::nullopt;  // an extended command ends the line or is followed by ";"
    }
    return command;
}

// Basic command: a letter ("&" and a letter) with optional digits; "Sn=v" and "Sn?".
std::optional<AtCommand> ReadBasic(std::string_view body, size_t& pos) {
    AtCommand command;
    if (body[pos] == '&') {
        command.name += body[pos++];
    }
    // Anything but a letter fails here, a ";" after a basic command included: "E0;V1" is rejected,
    // "E0V1" is not.
    if (pos >= body.size() || !IsAlpha(body[pos])) {
        return std::nullopt;
    }
    command.name += Upper(body[pos++]);
    // The register number joins the name: "S0=3" gives name "S0", form Set and args "3". "&S" does
    // not come this way, as its name holds the "&".
    if (command.name == "S") {
        while (pos < body.size() && IsDigit(body[pos])) {
            command.name += body[pos++];
        }
        if (pos < body.size() && body[pos] == '?') {
            command.form = CommandForm::Query;
            ++pos;
            return command;
        }
        if (pos < body.size() && body[pos] == '=') {
            command.form = CommandForm::Set;
            ++pos;
        }
    }
    // Stops at the first character that is no digit, which starts the next command: "E0V1" gives E
    // with "0", then V with "1".
    while (pos < body.size() && IsDigit(body[pos])) {
        command.args += body[pos++];
    }
    return command;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

bool HasAtPrefix(std::string_view line) {
    return FindAt(line).has_value();
}

std::optional<std::vector<AtCommand>> ParseCommandLine(std::string_view line) {
    auto at = FindAt(line);
    if (!at) {
        return std::nullopt;
    }
    std::string_view body = line.substr(*at + 2);
    std::vector<AtCommand> commands;
    size_t pos = 0;
    while (pos < body.size()) {
        // Blanks are skipped between commands only; one after an extended name, as in "+CSQ E0",
        // has already failed in ReadExtended.
        if (body[pos] == ' ') {
            ++pos;
            continue;
        }
        bool extended = body[pos] == '+' || body[pos] == '^' || body[pos] == '$' ||
                        body[pos] == '%' || body[pos] == '*';
        auto command = extended ? ReadExtended(body, pos) : ReadBasic(body, pos);
        if (!command) {
            return std::nullopt;
        }
        commands.push_back(std::move(*command));
    }
    // A bare "AT" gives an empty list, which is not the same as nothing.
    return commands;
}

// Gives at least one field: an empty text is one empty field, and "1," is two, the second empty.
std::optional<std::vector<Argument>> SplitArguments(std::string_view args) {
    std::vector<Argument> fields;
    size_t pos = 0;
    while (true) {
        size_t end = pos;
        bool inQuotes = false;
        while (end < args.size() && (inQuotes || args[end] != ',')) {
            inQuotes ^= args[end] == '"';
            ++end;
        }
        if (inQuotes) {
            return std::nullopt;
        }
        // Trimmed while the quotes are still on, so blanks inside them are kept.
        std::string_view field = Trim(args.substr(pos, end - pos));
        Argument argument;
        // Quotes must enclose the whole field. Both a"b" and "a""b" are refused, the first for a
        // quote outside such a pair, the second for one left inside it.
        if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
            field = field.substr(1, field.size() - 2);
            if (field.find('"') != std::string_view::npos) {
                return std::nullopt;
            }
            // Tells "" from a field left out, a difference NumberList relies on.
            argument.quoted = true;
        } else if (field.find('"') != std::string_view::npos) {
            return std::nullopt;
        }
        argument.text = std::string(field);
        fields.push_back(std::move(argument));
        if (end >= args.size()) {
            return fields;
        }
        pos = end + 1;
    }
}

std::optional<int> ToNumber(const Argument& argument) {
    const std::string& t = argument.text;
    if (argument.quoted || t.empty()) {
        return std::nullopt;
    }
    int value = 0;
    auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    // The number must reach the end of the field, so "12a" is refused, as are "+5" and a value too
    // large for int. A minus sign is accepted.
    if (error != std::errc() || end != t.data() + t.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> SingleNumber(std::string_view args) {
    auto fields = SplitArguments(args);
    if (!fields || fields->size() != 1) {
        return std::nullopt;
    }
    return ToNumber(fields->front());
}

std::optional<std::vector<int>> NumberList(std::string_view args,
                                           const std::vector<int>& defaults) {
    auto fields = SplitArguments(args);
    // The defaults set the highest number of fields. With defaults 1, 2, 3 the text "5,,7" gives
    // 5, 2, 7, and "5" gives 5, 2, 3; a fourth field is refused.
    if (!fields || fields->size() > defaults.size()) {
        return std::nullopt;
    }
    std::vector<int> values = defaults;
    for (size_t i = 0; i < fields->size(); ++i) {
        const Argument& field = (*fields)[i];
        // A quoted empty field is not skipped: it goes on to ToNumber, which refuses it and with
        // it the list.
        if (field.text.empty() && !field.quoted) {
            continue;
        }
        auto value = ToNumber(field);
        if (!value) {
            return std::nullopt;
        }
        values[i] = *value;
    }
    return values;
}

}  // namespace revovu::sim
