// The configuration store: registry keys and values kept in one SQLite database.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace revovu::reg {

enum class Root { LocalMachine, ClassesRoot };

inline constexpr size_t kStringBuffer = 1024;  // ordinary string values
inline constexpr size_t kListBuffer = 10240;   // name lists ("Ports", "Services", ...)

// Value types as the registry numbers them.
inline constexpr uint32_t kTypeString = 1;  // REG_SZ
inline constexpr uint32_t kTypeBinary = 3;  // REG_BINARY
inline constexpr uint32_t kTypeDword = 4;   // REG_DWORD

// A value as stored: name, type and bytes (a string keeps its terminating zero).
struct Value {
    std::string name;
    uint32_t type = kTypeString;
    std::string data;
    bool operator==(const Value&) const = default;
};

// How the store keeps a REG_SZ (with its terminating zero) and a REG_DWORD (4 bytes,
// little-endian).
Value StringValue(std::string_view name, std::string_view text);
Value DwordValue(std::string_view name, uint32_t number);
// A value read as a number the way Key::ReadNumber reads it; nullopt when it does not fit.
std::optional<uint32_t> NumberOf(const Value& value);

// An open key. Key paths use '\' and compare case-insensitively, as do value names.
class Key {
  public:
    // Opens the key, creating it and its parents when missing; nullopt when the store fails
    // or a name holds NUL, CR or LF (it could not be exported).
    static std::optional<Key> Create(Root root, std::string_view path);
    // Opens an existing key; nullopt when it is missing or the store fails.
    static std::optional<Key> Open(Root root, std::string_view path);

    // A string that needs more than bufferSize bytes with its terminating zero is "not read":
    // false, and out stays unchanged. Missing values give false too. Like a char buffer, out
    // gets the stored bytes up to the first zero, whatever the value's type.
    bool ReadString(std::string_view name, std::string& out,
                    size_t bufferSize = kStringBuffer) const;
    // Takes the first four bytes of the stored value whatever its type.
    // A value of fewer bytes is read as the number they make (little-endian); one of more
    // bytes does not fit the 4-byte buffer and is "not read".
    bool ReadNumber(std::string_view name, uint32_t& out) const;
    bool WriteString(std::string_view name, std::string_view value) const;
    bool WriteNumber(std::string_view name, uint32_t value) const;
    bool DeleteValue(std::string_view name) const;

    // Read and rewrite one value in a single BEGIN IMMEDIATE transaction, so updaters in
    // other threads and processes lose nothing. update gets the value as ReadNumber or
    // ReadString would read it (nullopt when missing or not read) and gives the value to
    // write, or nullopt to leave it. It must not use the registry itself. False when the key
    // is gone or the store fails.
    bool UpdateNumber(
        std::string_view name,
        const std::function<std::optional<uint32_t>(std::optional<uint32_t>)>& update) const;
    bool UpdateString(
        std::string_view name,
        const std::function<std::optional<std::string>(const std::optional<std::string>&)>& update,
        size_t bufferSize = kStringBuffer) const;

    // The stored value whatever its type and size; nullopt when it is missing.
    std::optional<Value> ReadValue(std::string_view name) const;

    std::vector<std::string> SubkeyNames() const;
    Root root() const { return root_; }
    const std::string& path() const { return path_; }

  private:
    // A key is its root and path: every operation finds it anew in the store of the moment,
    // so a key outlives ResetConnection, and a key deleted meanwhile makes operations fail.
    Key(Root root, std::string path, std::string folded)
        : root_(root), path_(std::move(path)), folded_(std::move(folded)) {}
    Root root_;
    std::string path_;    // the names joined by '\'
    std::string folded_;  // what the store compares
};

// Deletes a key that has no subkeys (with its values); false when it has some or is missing.
bool DeleteKey(Root root, std::string_view path);

// Where the database lives: $REVOVU_REGISTRY, else /var/lib/revovu/registry.db when that
// directory is writable, else $XDG_STATE_HOME/revovu/registry.db (~/.local/state/revovu/).
std::string DatabasePath();

// Empty when the store can be opened, else a one-line reason (for messages to a person). A
// database not there yet can be: it reads as an empty registry until the first write makes it.
std::string StoreProblem();
// Empty when the store can be opened and written; else StoreProblem's reason, or that this
// user may only read the registry.
std::string WriteProblem();

// Closes the process's connection so the next access opens DatabasePath() anew (tests that
// switch $REVOVU_REGISTRY use it).
void ResetConnection();

}  // namespace revovu::reg
