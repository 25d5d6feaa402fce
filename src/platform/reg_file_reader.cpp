/*
 * Turns .reg text into a list of registry edits, one line at a time. The parser checks the header,
 * then picks a handler by the first character of each line; a key line sets the section that the
 * value lines after it belong to. Hex data can draw further lines from the same reader, so the
 * position and line counters are shared by all steps. The first fault travels back up as an
 * optional and ends the parse, and the caller's edits are replaced only when the whole text was
 * read.
 */
#include <optional>
#include <string>

#include "platform/reg_file.h"
#include "platform/registry_names.h"
#include "platform/text_trim.h"
#include "platform/utf8.h"

namespace revovu::reg {
namespace {

constexpr std::string_view kOldHeader = "REGEDIT4";

// The prefix is compared as it stands, so it must already be in the form FoldName returns.
bool StartsWithFolded(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && FoldName(text.substr(0, prefix.size())) == prefix;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// 1 to maxDigits hexadecimal digits, all of text.
std::optional<uint32_t> HexNumber(std::string_view text, size_t maxDigits) {
    // The length limit also guards the shift below: more than 8 digits would push bits out of the
    // 32-bit number. "2d" gives 2, then 2 * 16 + 13 = 45.
    if (text.empty() || text.size() > maxDigits) {
        return std::nullopt;
    }
    uint32_t number = 0;
    for (char c : text) {
        int digit = HexDigit(c);
        if (digit < 0) {
            return std::nullopt;
        }
        number = number << 4 | static_cast<uint32_t>(digit);
    }
    return number;
}

// Where the first malformed UTF-8 sequence of a line starts; nullopt when there is none.
std::optional<size_t> FirstInvalidUtf8(std::string_view line) {
    for (size_t at = 0; at < line.size();) {
        const Utf8Char c = DecodeUtf8(line.substr(at));
        if (c.codePoint == kInvalidUtf8) {
            return at;
        }
        at += c.length;
    }
    return std::nullopt;
}

std::string HexByte(char byte) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    // A plain char can be negative, which would give an index outside the digit table.
    const auto value = static_cast<unsigned char>(byte);
    return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

// A fault found while reading a line; the parser adds the line number.
struct Fault {
    std::string message;
};

// Keeps a view of the text and a reference to the edits, so both must outlive it. After a fault
// the edits read so far remain in the vector. The position is not rewound, so Run is for one use.
class Parser {
  public:
    Parser(std::string_view text, std::vector<Edit>& edits) : text_(text), edits_(edits) {}

    std::optional<Fault> Run() {
        std::string_view line;
        if (!NextLine(line) || (Trim(line) != kRegFileHeader && Trim(line) != kOldHeader)) {
            return Fault{"not a .reg file: the first line must be \"" +
                         std::string(kRegFileHeader) + "\""};
        }
        while (NextLine(line)) {
            std::string_view trimmed = Trim(line);
            std::optional<Fault> fault;
            // Tested on the untrimmed line and before comments are skipped, so a comment must be
            // UTF-8 too, and the column counts bytes from the start of the line.
            if (auto invalid = FirstInvalidUtf8(line)) {
                fault = Fault{"not UTF-8 text: byte 0x" + HexByte(line[*invalid]) + " at column " +
                              std::to_string(*invalid + 1)};
            } else if (trimmed.empty() || trimmed.front() == ';') {
                // Blank and comment lines leave the section as it is, so values after them still
                // belong to the same key.
                continue;
            } else if (trimmed.front() == '[') {
                fault = KeyLine(trimmed);
            } else if (trimmed.front() == '"' || trimmed.front() == '@') {
                fault = ValueLine(trimmed);
            } else {
                fault = Fault{"expected a [key] line or a \"name\"=value line"};
            }
            if (fault) {
                return fault;
            }
        }
        return std::nullopt;
    }

    size_t faultLine() const { return faultLine_; }

  private:
    struct CurrentKey {
        Root root;
        std::string path;
        bool deleted;
    };

    bool NextLine(std::string_view& line) {
        // The text after the last line break is a line only when it is not empty (or when the
        // whole file is: its first line is then the empty one).
        if (position_ >= text_.size() && lineNumber_ > 0) {
            return false;
        }
        size_t end = text_.find('\n', position_);
        if (end == std::string_view::npos) {
            end = text_.size();
        }
        line = text_.substr(position_, end - position_);
        // After a last line without a break this is one past the end of the text, which is why the
        // test above uses >=.
        position_ = end + 1;
        faultLine_ = ++lineNumber_;
        return true;
    }

    std::optional<Fault> KeyLine(std::string_view line) {
        // The line starts with '[', so one that ends with ']' has at least two characters and
        // size() - 2 below cannot wrap.
        if (line.back() != ']') {
            return Fault{"a key line must end with ']'"};
        }
        std::string_view name = line.substr(1, line.size() - 2);
        bool deleted = !name.empty() && name.front() == '-';
        if (deleted) {
            name.remove_prefix(1);
        }
        // The root is tested alone first so that it gets its own message; a later failure of
        // ParseQualifiedKey is then reported as a NUL byte. A name without a backslash is taken
        // whole.
        if (!ParseRootName(name.substr(0, name.find('\\')))) {
            return Fault{"unknown root key in [" + std::string(name) +
                         "]: use HKEY_LOCAL_MACHINE or HKEY_CLASSES_ROOT"};
        }
        auto key = ParseQualifiedKey(name);
        if (!key) {
            return Fault{"a key name cannot hold a NUL byte"};
        }
        if (deleted && key->path.empty()) {
            return Fault{"a root key cannot be deleted"};
        }
        // A deleted key becomes the section as well; otherwise value lines below it would go to
        // the key before it.
        section_ = CurrentKey{key->root, key->path, deleted};
        // The key line yields an edit of its own, so a key without values is still created.
        edits_.push_back(
            {deleted ? Edit::Kind::DeleteTree : Edit::Kind::CreateKey, key->root, key->path, {}});
        return std::nullopt;
    }

    std::optional<Fault> ValueLine(std::string_view line) {
        if (!section_) {
            return Fault{"a value line before the first [key] line"};
        }
        if (section_->deleted) {
            return Fault{"a value line under a [-key] line, which deletes the key"};
        }
        // Stays empty for '@', which is how the unnamed value is stored; an empty pair of quotes
        // gives the same name.
        std::string name;
        if (line.front() == '@') {
            line.remove_prefix(1);
        } else if (auto fault = QuotedText(line, name)) {
            return fault;
        }
        line = Trim(line);
        if (line.empty() || line.front() != '=') {
            return Fault{"expected '=' after the value name"};
        }
        line = Trim(line.substr(1));
        // The empty string is only a start: Data fills in the type and bytes, or changes the kind
        // to a deletion that needs just the name.
        Edit edit{Edit::Kind::SetValue, section_->root, section_->path, {name, kTypeString, ""}};
        std::optional<Fault> fault = Data(line, edit);
        if (!fault) {
            edits_.push_back(std::move(edit));
        }
        return fault;
    }

    std::optional<Fault> Data(std::string_view data, Edit& edit) {
        if (data == "-") {
            edit.kind = Edit::Kind::DeleteValue;
            return std::nullopt;
        }
        if (!data.empty() && data.front() == '"') {
            std::string text;
            if (auto fault = QuotedText(data, text)) {
                return fault;
            }
            // QuotedText has cut the string off, so only blanks may be left; a ';' comment after
            // the value is a fault.
            if (!Trim(data).empty()) {
                return Fault{"unexpected text after the closing quote"};
            }
            edit.value = StringValue(edit.value.name, text);
            return std::nullopt;
        }
        if (StartsWithFolded(data, "dword:")) {
            // The digits are not trimmed, so a blank after the colon is a fault.
            auto number = HexNumber(data.substr(6), 8);
            if (!number) {
                return Fault{"dword: needs 1 to 8 hexadecimal digits"};
            }
            edit.value = DwordValue(edit.value.name, *number);
            return std::nullopt;
        }
        if (StartsWithFolded(data, "hex")) {
            return HexData(data.substr(3), edit.value);
        }
        return Fault{"unknown value data: expected \"text\", dword:, hex: or -"};
    }

    // After "hex": either ":" (REG_BINARY) or "(type):", then bytes like 01,ff,...
    std::optional<Fault> HexData(std::string_view rest, Value& value) {
        value.type = kTypeBinary;
        if (!rest.empty() && rest.front() == '(') {
            size_t close = rest.find(')');
            // For "(b):01" close is 2, the type text is "b", which is 11, and ":01" is left. Empty
            // parentheses fail in HexNumber.
            auto type = close == std::string_view::npos ? std::nullopt
                                                        : HexNumber(rest.substr(1, close - 1), 8);
            if (!type) {
                return Fault{"hex( needs a hexadecimal type number and ')'"};
            }
            value.type = *type;
            rest.remove_prefix(close + 1);
        }
        if (rest.empty() || rest.front() != ':') {
            return Fault{"expected ':' after hex"};
        }
        std::string bytes;
        if (auto fault = JoinContinuations(rest.substr(1), bytes)) {
            return fault;
        }
        return HexBytes(bytes, value.data);
    }

    // Hex data may go on over the next lines, each but the last ending in a backslash.
    std::optional<Fault> JoinContinuations(std::string_view first, std::string& joined) {
        std::string_view part = Trim(first);
        // The backslash is dropped and the trimmed next line put straight after it: "01,\"
        // followed by "  02" gives "01,02".
        while (!part.empty() && part.back() == '\\') {
            joined += part.substr(0, part.size() - 1);
            std::string_view next;
            // NextLine moves faultLine_ on, so it is put back after each line read; a bad byte on
            // a third line is then reported where the value began. lineNumber_ keeps counting, so
            // later lines have their right numbers.
            size_t valueLine = faultLine_;
            if (!NextLine(next)) {
                faultLine_ = valueLine;
                return Fault{"the value goes on past the end of the file"};
            }
            faultLine_ = valueLine;
            part = Trim(next);
        }
        joined += part;
        return std::nullopt;
    }

    static std::optional<Fault> HexBytes(std::string_view list, std::string& bytes) {
        bytes.clear();
        // No bytes at all is a valid value with empty data.
        if (Trim(list).empty()) {
            return std::nullopt;
        }
        while (true) {
            size_t comma = list.find(',');
            // Without a comma the substr takes the rest as the last item. A trailing comma leaves
            // an empty item, which HexNumber refuses.
            auto byte = HexNumber(Trim(list.substr(0, comma)), 2);
            if (!byte) {
                return Fault{"hex data must be bytes of two hexadecimal digits separated by ','"};
            }
            bytes += static_cast<char>(*byte);
            if (comma == std::string_view::npos) {
                return std::nullopt;
            }
            list.remove_prefix(comma + 1);
        }
    }

    // Reads "..." at the start of text into out and removes it from text.
    static std::optional<Fault> QuotedText(std::string_view& text, std::string& out) {
        // Starts behind the opening quote, which the caller has checked. Text is added to out
        // without clearing it, so callers pass an empty string; after a fault the input text is
        // left uncut.
        for (size_t i = 1; i < text.size(); ++i) {
            char c = text[i];
            if (c == '"') {
                text.remove_prefix(i + 1);
                return std::nullopt;
            }
            if (c == '\0') {
                return Fault{"a NUL byte inside quotes"};
            }
            if (c == '\\') {
                // A backslash as the very last character escapes nothing, so the loop ends with
                // the missing quote fault.
                if (++i == text.size()) {
                    break;
                }
                // Each continue goes on with the for loop and so skips the append at its end,
                // which would add the backslash itself.
                switch (text[i]) {
                    case '\\':
                    case '"':
                        out += text[i];
                        continue;
                    case 'r':
                        out += '\r';
                        continue;
                    case 'n':
                        out += '\n';
                        continue;
                    default:
                        return Fault{std::string("unknown escape \\") + text[i] +
                                     " (write \\\\ for a backslash)"};
                }
            }
            out += c;
        }
        return Fault{"missing closing quote"};
    }

    std::string_view text_;
    std::vector<Edit>& edits_;
    size_t position_ = 0;
    size_t lineNumber_ = 0;
    size_t faultLine_ = 0;  // the line a fault is reported on: where its value started
    std::optional<CurrentKey> section_;
};

}  // namespace

bool ParseRegFile(std::string_view text, std::vector<Edit>& edits, RegFileError& error) {
    // Edits are collected here first, so that a fault leaves the caller's vector untouched.
    std::vector<Edit> parsed;
    Parser parser(text, parsed);
    if (auto fault = parser.Run()) {
        error = {parser.faultLine(), fault->message};
        return false;
    }
    edits = std::move(parsed);
    return true;
}

}  // namespace revovu::reg
