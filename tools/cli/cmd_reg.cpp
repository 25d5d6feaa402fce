// revovu reg: the configuration in the registry store, read and written as .reg text and one
// value at a time. The store and .reg text (a file, stdin or stdout) are UTF-8; names and
// values on the command line and in messages are in the host code page.
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "json_style.h"
#include "pdu/hex_text.h"
#include "platform/host_text.h"
#include "platform/reg_file.h"
#include "platform/registry.h"
#include "platform/registry_names.h"
#include "platform/registry_tree.h"

namespace revovu::cli {
namespace {

using reg::Key;
using reg::QualifiedKey;

// The UTF-8 byte order mark is three bytes long. Import drops it from the front of the text, so
// that the parser's first line starts with the .reg content itself.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// A refusal that is not bad usage: one line on stderr, exit status 1.
[[noreturn]] void Fail(const std::string& hostText) {
    // The text has to be in the host code page already, so callers pass anything that comes from
    // the store through InternalToHost first. std::exit runs no destructors of the callers' local
    // objects.
    std::cerr << "revovu: " << hostText << "\n";
    std::exit(1);
}

// An empty problem text means the store can be used. Commands call this before they touch a key,
// so that an unavailable store is not reported as a missing key.
void RequireStore() {
    std::string problem = reg::StoreProblem();
    if (!problem.empty()) {
        Fail("the registry is not available: " + InternalToHost(problem));
    }
}

// Readability is checked first, so a store that cannot be opened at all gets the more basic
// message. Import, Set and Delete go through here, while Export and Get need only RequireStore.
void RequireWritableStore() {
    RequireStore();
    std::string problem = reg::WriteProblem();
    if (!problem.empty()) {
        Fail(InternalToHost(problem));
    }
}

// Turns a command line key into root and path, with no access to the store, so a badly written key
// is refused even when the store is unavailable. The dereference at the end relies on UsageError
// not returning.
QualifiedKey ParsedKey(const std::string& hostKey) {
    auto key = reg::ParseQualifiedKey(InternalText(hostKey));
    if (!key) {
        UsageError(
            "a key is written HKEY_LOCAL_MACHINE\\path or HKEY_CLASSES_ROOT\\path (or "
            "HKLM\\path, HKCR\\path): " +
            hostKey);
    }
    return *key;
}

std::string Shown(const QualifiedKey& key) {
    return InternalToHost(reg::FormatQualifiedKey(key.root, key.path));
}

// Opens an existing key and never creates one; Set calls Key::Create itself for that reason. A key
// that does not open ends the command, so callers get a usable Key without a check of their own.
Key OpenedKey(const QualifiedKey& key) {
    RequireStore();
    auto opened = Key::Open(key.root, key.path);
    if (!opened) {
        Fail("no key " + Shown(key));
    }
    return *opened;
}

// Reads the whole input into memory, because Import parses everything before it applies anything.
// The name "-" means stdin, so a file with that very name needs a path such as ./- instead.
std::string ReadInput(const std::string& file) {
    if (file == "-") {
        return std::string(std::istreambuf_iterator<char>(std::cin), {});
    }
    // Binary mode keeps the bytes as they are, line ends included.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Fail("cannot read " + file);
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        Fail("cannot read " + file);
    }
    return text.str();
}

// Without a key both roots are exported into one text, local machine first. An empty outFile means
// stdout.
void Export(const std::optional<std::string>& hostKey, const std::string& outFile) {
    std::vector<QualifiedKey> tops;
    if (hostKey) {
        tops.push_back(ParsedKey(*hostKey));
    } else {
        tops = {{reg::Root::LocalMachine, ""}, {reg::Root::ClassesRoot, ""}};
    }
    RequireStore();
    std::vector<reg::KeyContents> keys;
    for (const QualifiedKey& top : tops) {
        // An empty result can mean a missing key or a store that failed since the first check. The
        // second RequireStore tells them apart: it ends the command with the store's problem if
        // there is one, and only then is the key called missing.
        auto tree = reg::ReadTree(top.root, top.path);
        if (!tree) {
            RequireStore();
            Fail("no key " + Shown(top));
        }
        keys.insert(keys.end(), tree->begin(), tree->end());
    }
    // The complete text is built before the output file is opened. As opening truncates the file,
    // a missing key therefore leaves an earlier export untouched.
    const std::string text = reg::FormatRegFile(keys);
    if (outFile.empty()) {
        std::cout << text << std::flush;
        return;
    }
    std::ofstream out(outFile, std::ios::binary | std::ios::trunc);
    // The flush belongs to the check: a write may only reach the stream's buffer, and a full disk
    // would show up no earlier than here.
    if (!(out << text) || !out.flush()) {
        Fail("cannot write " + outFile);
    }
}

void Import(const std::string& file) {
    std::string text = ReadInput(file);
    if (text.starts_with(kUtf8Bom)) {
        text.erase(0, kUtf8Bom.size());
    }
    std::vector<reg::Edit> edits;
    reg::RegFileError error;
    // Parsing fills the list of edits without touching the store, so an error in the last line
    // still leaves the registry as it was. The message has the form file:line: reason.
    if (!reg::ParseRegFile(text, edits, error)) {
        Fail(file + ":" + std::to_string(error.line) + ": " + InternalToHost(error.message) +
             "; nothing was imported");
    }
    // Asked for only after parsing, so a faulty file is reported as such even where the store
    // cannot be written.
    RequireWritableStore();
    std::string failure;
    if (!reg::ApplyEdits(edits, failure)) {
        Fail("import of " + file + " failed, nothing was changed: " + InternalToHost(failure));
    }
    std::cout << "imported " << edits.size() << " changes from " << file << "\n";
}

std::string TypeName(uint32_t type) {
    switch (type) {
        case reg::kTypeString:
            return "REG_SZ";
        case reg::kTypeBinary:
            return "REG_BINARY";
        case reg::kTypeDword:
            return "REG_DWORD";
        default:
            // Types without a name here are shown by number, so a value of type 7 prints as "type
            // 7".
            return "type " + std::to_string(type);
    }
}

std::string HexOf(const std::string& bytes) {
    std::string hex;
    // The loop variable is unsigned so that bytes from 0x80 up do not turn negative where char is
    // signed.
    for (unsigned char byte : bytes) {
        pdu::AppendHexOctet(hex, byte);
    }
    return hex;
}

void Get(const std::string& hostKey, const std::string& hostName, bool json) {
    QualifiedKey key = ParsedKey(hostKey);
    auto value = OpenedKey(key).ReadValue(InternalText(hostName));
    if (!value) {
        Fail("no value \"" + hostName + "\" in " + Shown(key));
    }
    nlohmann::json shown;
    // Text is cut at its first NUL, so a stored terminator is not printed. Without a NUL, find
    // gives npos and substr keeps the whole text.
    if (value->type == reg::kTypeString) {
        // A REG_DWORD counts as a number only with exactly four bytes; with any other length it
        // falls through to the hexadecimal form, like binary data.
        shown = InternalToHost(value->data.substr(0, value->data.find('\0')));
    } else if (value->type == reg::kTypeDword && value->data.size() == 4) {
        shown = *reg::NumberOf(*value);
    } else {
        shown = HexOf(value->data);
    }
    if (json) {
        json_style::PrintJson({{"key", Shown(key)},
                               {"name", InternalToHost(value->name)},
                               {"type", TypeName(value->type)},
                               {"value", shown}});
        return;
    }
    // A string is taken out with get, because dump would put JSON quotes around it. A number goes
    // through dump and prints in decimal.
    std::cout << (shown.is_string() ? shown.get<std::string>() : shown.dump()) << "\n";
}

// Decimal, or hexadecimal after 0x; the whole text, and nothing beyond 32 bits.
std::optional<uint32_t> ParseDword(std::string_view text) {
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    uint32_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
    // Three cases are refused here: no digits ("0x" is empty once its prefix is gone), a value too
    // large (4294967296 sets error), and trailing characters ("12x" stops at the x). "0x1F" passes
    // and gives 31.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

void Set(const std::string& hostKey, const std::string& hostName,
         const std::optional<std::string>& text, const std::optional<std::string>& dword) {
    // Equal answers mean that both options or neither were given, so one comparison covers both
    // mistakes.
    if (text.has_value() == dword.has_value()) {
        UsageError("reg set needs exactly one of --string and --dword");
    }
    QualifiedKey key = ParsedKey(hostKey);
    std::optional<uint32_t> number;
    // The assignment inside the condition leaves number filled for --dword and empty for --string.
    // The choice of write below depends on that.
    if (dword && !(number = ParseDword(*dword))) {
        UsageError("--dword takes a number from 0 to 4294967295 (or 0x0 to 0xffffffff): " + *dword);
    }
    RequireWritableStore();
    auto opened = Key::Create(key.root, key.path);
    std::string name = InternalText(hostName);
    // The test asks whether number holds a value, not whether it is nonzero, so --dword 0 is still
    // written as a number. If the key could not be created, no write is tried and the same message
    // follows.
    bool written = opened && (number ? opened->WriteNumber(name, *number)
                                     : opened->WriteString(name, InternalText(*text)));
    if (!written) {
        Fail("cannot write \"" + hostName + "\" in " + Shown(key));
    }
}

void Delete(const std::string& hostKey, const std::optional<std::string>& hostName) {
    QualifiedKey key = ParsedKey(hostKey);
    RequireWritableStore();
    Key opened = OpenedKey(key);
    // With a value name only that value goes and the key stays. This comes before the root check,
    // so values directly under a root can be deleted.
    if (hostName) {
        if (!opened.DeleteValue(InternalText(*hostName))) {
            Fail("no value \"" + *hostName + "\" in " + Shown(key));
        }
        return;
    }
    if (key.path.empty()) {
        Fail("a root key cannot be deleted");
    }
    // Subkeys are never removed along with their parent: a tree has to be deleted from its leaves
    // upwards.
    if (!opened.SubkeyNames().empty()) {
        Fail(Shown(key) + " has subkeys; delete them first");
    }
    if (!reg::DeleteKey(key.root, key.path)) {
        Fail("cannot delete " + Shown(key));
    }
}

void Setup(CLI::App& app) {
    auto* regCommand = app.add_subcommand(
        "reg", "Read and write the configuration in the registry store (.reg text)");
    regCommand->require_subcommand(1);
    const std::string keyHelp = "Key, such as HKEY_LOCAL_MACHINE\\Software\\... (or HKLM\\...)";

    // The option variables here are static because CLI11 writes to them and runs the callbacks
    // after Setup has returned. It also lets the lambdas use them without a capture.
    static std::optional<std::string> exportKey;
    static std::string exportFile;
    auto* exportCommand =
        regCommand->add_subcommand("export", "Write a key and all below it (default: all) as .reg");
    exportCommand->add_option("key", exportKey, keyHelp);
    exportCommand->add_option("-o,--output", exportFile, "File to write instead of stdout");
    exportCommand->callback([] { Export(exportKey, exportFile); });

    static std::string importFile;
    auto* importCommand = regCommand->add_subcommand(
        "import", "Apply a .reg file: all of it, or nothing when any line is wrong");
    importCommand->add_option("file", importFile, ".reg file (UTF-8), or - for stdin")->required();
    importCommand->callback([] { Import(importFile); });

    static std::string getKey, getName;
    static bool getJson = false;
    auto* get = regCommand->add_subcommand("get", "Print one value");
    get->add_option("key", getKey, keyHelp)->required();
    get->add_option("value", getName, "Value name (empty for the unnamed value)")->required();
    get->add_flag("--json", getJson, "Print one JSON object with key, name, type and value");
    get->callback([] { Get(getKey, getName, getJson); });

    static std::string setKey, setName;
    static std::optional<std::string> setText, setDword;
    auto* set = regCommand->add_subcommand("set", "Write one value, creating the key if needed");
    set->add_option("key", setKey, keyHelp)->required();
    set->add_option("value", setName, "Value name")->required();
    set->add_option("--string", setText, "Write a REG_SZ text");
    set->add_option("--dword", setDword, "Write a REG_DWORD number (decimal or 0x...)");
    set->callback([] { Set(setKey, setName, setText, setDword); });

    static std::string deleteKey;
    // Optional, so that a name left out (delete the key) differs from an empty name (delete the
    // unnamed value).
    static std::optional<std::string> deleteName;
    auto* remove = regCommand->add_subcommand(
        "delete", "Delete a value, or a key that has no subkeys (with its values)");
    remove->add_option("key", deleteKey, keyHelp)->required();
    remove->add_option("value", deleteName, "Value to delete instead of the key");
    remove->callback([] { Delete(deleteKey, deleteName); });
}

// Built during static initialization, which hands Setup over under the command's name without a
// call from this file.
CommandRegistration registration("reg", Setup);

}  // namespace
}  // namespace revovu::cli
