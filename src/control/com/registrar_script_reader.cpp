// Reading a registrar script into keys and values.
#include <cctype>

#include "control/com/registrar_script.h"
#include "platform/registry_names.h"

namespace revovu::com {
namespace {

// Only an unquoted token can be a brace, an equals sign, a mark, val or a value type; a quoted one
// is plain text, even '}'.
struct Token {
    std::string text;
    bool quoted = false;
};

bool IsBlank(char c) {
    // isspace is undefined for negative values, which bytes above 0x7F have where char is signed,
    // hence the cast.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Ignores case, so noremove matches NoRemove; a quoted token never matches.
bool SameWord(const Token& token, std::string_view word) {
    if (token.quoted || token.text.size() != word.size()) {
        return false;
    }
    for (size_t i = 0; i < word.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(token.text[i])) !=
            std::tolower(static_cast<unsigned char>(word[i]))) {
            return false;
        }
    }
    return true;
}

// Works on the raw script before it is cut into tokens, so %NAME% is replaced inside and outside
// quotes alike. Inserted text is not searched again: a percent sign in a replacement stays as it
// is. On failure error is set and no text is returned.
std::optional<std::string> Substituted(std::string_view script,
                                       const std::map<std::string, std::string>& replacements,
                                       std::string& error) {
    std::string out;
    for (size_t i = 0; i < script.size(); ++i) {
        if (script[i] != '%') {
            out += script[i];
            continue;
        }
        const size_t end = script.find('%', i + 1);
        if (end == std::string_view::npos) {
            error = "a '%' without its closing '%'";
            return std::nullopt;
        }
        const std::string name(script.substr(i + 1, end - i - 1));
        // Nothing stands between the two signs of %%, so 100%% comes out as 100%.
        if (name.empty()) {
            out += '%';
        } else if (auto found = replacements.find(name); found != replacements.end()) {
            for (char c : found->second) {
                out += c;
                // The text it's goes in as it''s, which Take reads back as it's. Undoubled, its
                // quote would close the surrounding text early.
                if (c == '\'') {
                    out += '\'';
                }
            }
        } else {
            error = "nothing to put for %" + name + "%";
            return std::nullopt;
        }
        // Moves to the closing '%', which the loop's own increment then steps over.
        i = end;
    }
    return out;
}

// Recursive-descent reader with one token of look-ahead. Roots reads a root name and its Block,
// Block reads keys, and Key calls Body, which calls Key again for nested keys. The first error
// stays in error_; from then on Take gives no tokens and the loops end on Fail, so the callers
// unwind with whatever they have collected. The reader holds only a view, so the text must outlive
// it.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::vector<ScriptRoot> Roots() {
        std::vector<ScriptRoot> roots;
        // A token seen by Peek makes the unchecked *Take() below valid. An unclosed quote makes
        // Peek itself record the error and end the loop.
        while (Fail().empty() && Peek()) {
            Token name = *Take();
            auto root = reg::ParseRootName(name.text);
            if (name.quoted || !root) {
                return Stop("unknown root key '" + name.text + "'"), roots;
            }
            roots.push_back({*root, Block()});
        }
        return roots;
    }

    const std::string& Fail() const { return error_; }

  private:
    // '{' keys and values '}'
    std::vector<ScriptKey> Block() {
        std::vector<ScriptKey> keys;
        if (!Expect("{")) {
            return keys;
        }
        while (Fail().empty()) {
            auto next = Peek();
            if (!next) {
                Stop("a block without its closing '}'");
            } else if (!next->quoted && next->text == "}") {
                Take();
                break;
            } else {
                keys.push_back(Key());
            }
        }
        return keys;
    }

    // Needs a waiting token, which Block and Body make sure of with Peek, because the first Take
    // is not tested.
    ScriptKey Key() {
        ScriptKey key;
        Token name = *Take();
        // An unquoted mark word is read as a mark, so a key that is really called Delete has to be
        // written 'Delete'.
        if (SameWord(name, "NoRemove") || SameWord(name, "ForceRemove") ||
            SameWord(name, "Delete")) {
            key.mark = SameWord(name, "NoRemove")      ? KeyMark::NoRemove
                       : SameWord(name, "ForceRemove") ? KeyMark::ForceRemove
                                                       : KeyMark::Delete;
            auto next = Take();
            if (!next) {
                return Stop("a mark without its key"), key;
            }
            name = *next;
        }
        if (!name.quoted && (name.text == "{" || name.text == "}" || name.text == "=")) {
            return Stop("'" + name.text + "' where a key name belongs"), key;
        }
        key.name = name.text;
        if (NextIs("=")) {
            Take();
            // When Value gives nothing it has already recorded the error, and the test for '{'
            // below then finds no token.
            if (auto value = Value("")) {
                key.values.push_back(*value);
            }
        }
        if (NextIs("{")) {
            Take();
            Body(key);
        }
        return key;
    }

    // What follows a key's '{': its subkeys and its "val" lines, up to '}'.
    void Body(ScriptKey& key) {
        while (Fail().empty()) {
            auto next = Peek();
            if (!next) {
                return Stop("a block without its closing '}'");
            }
            if (!next->quoted && next->text == "}") {
                Take();
                return;
            }
            // As with marks, a subkey named val has to be quoted.
            if (SameWord(*next, "val")) {
                Take();
                auto name = Take();
                // If '=' is missing, Expect has recorded its own error first, and that is the one
                // Stop keeps.
                if (!name || !Expect("=")) {
                    return Stop("a value without its name");
                }
                if (auto value = Value(name->text)) {
                    key.values.push_back(*value);
                }
                continue;
            }
            key.subkeys.push_back(Key());
        }
    }

    // s 'text' or d number
    std::optional<ScriptValue> Value(const std::string& name) {
        auto type = Take();
        auto data = Take();
        if (!type || !data) {
            return Stop("a value without its type and data"), std::nullopt;
        }
        ScriptValue value{name, std::nullopt, data->text};
        if (SameWord(*type, "s")) {
            return value;
        }
        if (SameWord(*type, "d")) {
            char* end = nullptr;
            // Base 0 lets the prefix choose the base: 16, 0x10 and 020 all give 16.
            const unsigned long number = std::strtoul(data->text.c_str(), &end, 0);
            // An empty text is tested for separately, since strtoul would leave end at the
            // terminator and it would pass as 0. Trailing characters, as in 5x, leave *end nonzero
            // and are refused.
            if (data->text.empty() || *end != 0 || number > 0xFFFFFFFFul) {
                return Stop("'" + data->text + "' is no number"), std::nullopt;
            }
            value.number = static_cast<uint32_t>(number);
            return value;
        }
        return Stop("unknown value type '" + type->text + "'"), std::nullopt;
    }

    bool NextIs(std::string_view word) {
        auto next = Peek();
        return next && !next->quoted && next->text == word;
    }

    bool Expect(std::string_view word) {
        if (!NextIs(word)) {
            Stop("'" + std::string(word) + "' expected");
            return false;
        }
        Take();
        return true;
    }

    // Keeps the first error only, because later ones merely follow from it.
    void Stop(const std::string& error) {
        if (error_.empty()) {
            error_ = error;
        }
    }

    // Resetting position_ undoes the Take, but an error met on the way stays recorded.
    std::optional<Token> Peek() {
        const size_t at = position_;
        auto token = Take();
        position_ = at;
        return token;
    }

    // A plain token ends only at white space, so {} is one token and not two braces. A quote opens
    // a quoted text only at the start of a token: a'b is a plain token, while 'a'b gives a quoted
    // a and then b.
    std::optional<Token> Take() {
        while (position_ < text_.size() && IsBlank(text_[position_])) {
            ++position_;
        }
        if (position_ >= text_.size() || !error_.empty()) {
            return std::nullopt;
        }
        Token token;
        if (text_[position_] != '\'') {
            while (position_ < text_.size() && !IsBlank(text_[position_])) {
                token.text += text_[position_++];
            }
            return token;
        }
        token.quoted = true;
        for (++position_; position_ < text_.size(); ++position_) {
            if (text_[position_] != '\'') {
                token.text += text_[position_];
            } else if (position_ + 1 < text_.size() && text_[position_ + 1] == '\'') {
                // A doubled quote adds one quote, and the extra step keeps the second from closing
                // the text.
                token.text += '\'';
                ++position_;
            } else {
                ++position_;
                return token;
            }
        }
        Stop("a quoted text without its closing quote");
        return std::nullopt;
    }

    std::string_view text_;
    size_t position_ = 0;
    std::string error_;
};

}  // namespace

ParsedScript ParseRegistrarScript(std::string_view script,
                                  const std::map<std::string, std::string>& replacements) {
    ParsedScript parsed;
    auto text = Substituted(script, replacements, parsed.error);
    if (!text) {
        return parsed;
    }
    Reader reader(*text);
    parsed.roots = reader.Roots();
    parsed.error = reader.Fail();
    // All or nothing: keys read before the error are dropped, so a broken script cannot be
    // registered in part.
    if (!parsed.error.empty()) {
        parsed.roots.clear();
    }
    return parsed;
}

}  // namespace revovu::com
