// The configuration store: registry keys and values kept in one SQLite database.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace revovu::reg {

enum class Root { LocalMachine, ClassesRoot };

inline constexpr size_t kStringBuffer = 1024;   // ordinary string values
inline constexpr size_t kListBuffer = 10240;    // name lists ("Ports", "Services", ...)

class Store;

// An open key. Key paths use '\' and compare case-insensitively, as do value names.
class Key {
public:
    // Opens the key, creating it and its parents when missing; nullopt when the store fails.
    static std::optional<Key> Create(Root root, std::string_view path);
    // Opens an existing key; nullopt when it is missing or the store fails.
    static std::optional<Key> Open(Root root, std::string_view path);

    // A string that needs more than bufferSize bytes with its terminating zero is "not read":
    // false, and out stays unchanged. Missing values give false too.
    bool ReadString(std::string_view name, std::string& out, size_t bufferSize = kStringBuffer) const;
    // Takes the first four bytes of the stored value whatever its type.
    bool ReadNumber(std::string_view name, uint32_t& out) const;
    bool WriteString(std::string_view name, std::string_view value) const;
    bool WriteNumber(std::string_view name, uint32_t value) const;
    bool DeleteValue(std::string_view name) const;

    std::vector<std::string> SubkeyNames() const;
    Root root() const { return root_; }
    const std::string& path() const { return path_; }

private:
    Key(Root root, std::string path, int64_t id) : root_(root), path_(std::move(path)), id_(id) {}
    Root root_;
    std::string path_;
    int64_t id_;
    friend class Store;
};

// Deletes a key that has no subkeys (with its values); false when it has some or is missing.
bool DeleteKey(Root root, std::string_view path);

// Where the database lives: $REVOVU_REGISTRY, else /var/lib/revovu/registry.db when that
// directory is writable, else $XDG_STATE_HOME/revovu/registry.db (~/.local/state/revovu/).
std::string DatabasePath();

// Closes the process's connection so the next access opens DatabasePath() anew (tests that
// switch $REVOVU_REGISTRY use it).
void ResetConnection();

}  // namespace revovu::reg
