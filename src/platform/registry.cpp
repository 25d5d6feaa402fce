/*
 * Serves registry keys and values from one Store shared by the process. A Key holds just a root
 * and a path, so an operation first gets the store from CurrentStore, then looks the key up inside
 * a Read or Write transaction. ReadStored and WriteToKey do this for single values and turn a
 * missing store or key into nullopt or false. The connection's mutex guards the shared pointer and
 * its error text; transactions are locked by the Store itself.
 */
#include "platform/registry.h"

#include <unistd.h>

#include <mutex>

#include "platform/registry_location.h"
#include "platform/registry_names.h"
#include "platform/registry_store.h"

namespace revovu::reg {
namespace {

struct Connection {
    std::mutex mutex;
    std::shared_ptr<Store> store;
    std::string problem;
};

Connection& TheConnection() {
    static Connection connection;
    return connection;
}

// A forked child must not use, nor close, the connection of its parent: SQLite's locks
// belong to the parent process. The child's copy is set aside, reachable, never closed.
void SetAsideParentsStore(std::shared_ptr<Store>& store) {
    // Allocated and not deleted, so no destructor closes these stores when the child exits.
    static auto* setAside = new std::vector<std::shared_ptr<Store>>;
    setAside->push_back(std::move(store));
}

// What a caller's char buffer of bufferSize bytes receives: the text up to its zero, when
// the stored bytes (and a zero the store lacks) fit.
std::optional<std::string> AsString(const Value& value, size_t bufferSize) {
    const std::string& data = value.data;
    bool terminated = !data.empty() && data.back() == '\0';
    // With a 1024-byte buffer, 1024 stored bytes ending in a zero fit; 1024 without a final zero
    // would need 1025 and do not.
    if (data.size() + (terminated ? 0 : 1) > bufferSize) {
        return std::nullopt;
    }
    return data.substr(0, data.find('\0'));
}

std::optional<Value> ReadStored(Root root, const std::string& folded, std::string_view name) {
    auto store = CurrentStore();
    std::optional<Value> value;
    if (store) {
        store->Read([&] {
            auto key = store->FindKey(root, folded);
            value = key ? store->FindValue(*key, name) : std::nullopt;
            return true;
        });
    }
    return value;
}

// One write transaction on an existing key.
bool WriteToKey(Root root, const std::string& folded,
                const std::function<bool(Store&, int64_t)>& change) {
    auto store = CurrentStore();
    return store && store->Write([&] {
        auto key = store->FindKey(root, folded);
        return key && change(*store, *key);
    });
}

// Reads and rewrites one value in a single write transaction. A missing value and one that decode
// rejects both reach update as nullopt. When update gives nullopt, nothing is written and the
// result is still true once the commit succeeds. A written value takes the type encode gives it,
// whatever was stored before.
template <typename T>
bool Update(Root root, const std::string& folded, std::string_view name,
            const std::function<std::optional<T>(const Value&)>& decode,
            const std::function<std::optional<T>(std::optional<T>)>& update,
            const std::function<Value(std::string_view, const T&)>& encode) {
    return WriteToKey(root, folded, [&](Store& store, int64_t key) {
        auto current = store.FindValue(key, name);
        std::optional<T> next = update(current ? decode(*current) : std::nullopt);
        return !next || store.PutValue(key, encode(name, *next));
    });
}

}  // namespace

Value StringValue(std::string_view name, std::string_view text) {
    std::string data(text);
    data.push_back('\0');
    return {std::string(name), kTypeString, data};
}

Value DwordValue(std::string_view name, uint32_t number) {
    std::string data(sizeof(uint32_t), '\0');
    for (size_t i = 0; i < data.size(); ++i) {
        // Lowest byte first, whatever the machine's own byte order: 0x01020304 is stored as 04 03
        // 02 01.
        data[i] = static_cast<char>(number >> (8 * i));
    }
    return {std::string(name), kTypeDword, data};
}

std::optional<uint32_t> NumberOf(const Value& value) {
    if (value.data.size() > sizeof(uint32_t)) {
        return std::nullopt;
    }
    uint32_t number = 0;
    // Goes from the last byte to the first: 34 12 gives 0x12, then 0x1234. Empty data gives 0.
    for (size_t i = value.data.size(); i-- > 0;) {
        number = number << 8 | static_cast<unsigned char>(value.data[i]);
    }
    return number;
}

std::shared_ptr<Store> CurrentStore() {
    Connection& connection = TheConnection();
    std::lock_guard lock(connection.mutex);
    // After a fork the process id differs from the owner's. Moving the store away leaves the
    // pointer null, so the next block opens a connection for the child. A failed open leaves it
    // null too, and the next call tries again.
    if (connection.store && connection.store->owner() != getpid()) {
        SetAsideParentsStore(connection.store);
    }
    if (!connection.store) {
        connection.problem.clear();
        connection.store = Store::Open(DatabaseLocation(), connection.problem);
    }
    return connection.store;
}

std::string StoreProblem() {
    // CurrentStore has to run before the lock below is taken: it locks the same mutex, which is
    // not recursive.
    if (CurrentStore()) {
        return "";
    }
    std::lock_guard lock(TheConnection().mutex);
    return TheConnection().problem;
}

std::string WriteProblem() {
    auto store = CurrentStore();
    // Asking has an effect: the store's check makes a missing database file, as a first write
    // would.
    return store ? store->WriteProblem() : StoreProblem();
}

void ResetConnection() {
    Connection& connection = TheConnection();
    // Declared outside the locked block, so that dropping the last reference, which closes the
    // database, happens after the mutex is released. A thread still using the store holds its own
    // reference.
    std::shared_ptr<Store> closing;
    {
        std::lock_guard lock(connection.mutex);
        closing = std::move(connection.store);
        connection.problem.clear();
    }
    if (closing && closing->owner() != getpid()) {
        SetAsideParentsStore(closing);
    }
}

namespace {

bool KeyExists(Store& store, Root root, const std::string& folded) {
    bool found = false;
    store.Read([&] {
        found = store.FindKey(root, folded).has_value();
        return true;
    });
    return found;
}

}  // namespace

// An empty path finds the root's own row, so nothing is created for it. If another process makes
// the key between the read and the write, CreateKey returns that one.
std::optional<Key> Key::Create(Root root, std::string_view path) {
    auto split = SplitKeyPath(path);
    auto store = CurrentStore();
    if (!split || !store) {
        return std::nullopt;
    }
    // Most calls open a key that is there: a read, not a write transaction, serves them.
    if (!KeyExists(*store, root, split->folded) &&
        !store->Write([&] { return store->CreateKey(root, *split).has_value(); })) {
        return std::nullopt;
    }
    return Key(root, split->text, split->folded);
}

std::optional<Key> Key::Open(Root root, std::string_view path) {
    auto split = SplitKeyPath(path);
    auto store = CurrentStore();
    if (!split || !store) {
        return std::nullopt;
    }
    if (!KeyExists(*store, root, split->folded)) {
        return std::nullopt;
    }
    return Key(root, split->text, split->folded);
}

bool Key::ReadString(std::string_view name, std::string& out, size_t bufferSize) const {
    auto value = ReadStored(root_, folded_, name);
    auto text = value ? AsString(*value, bufferSize) : std::nullopt;
    if (!text) {
        return false;
    }
    out = std::move(*text);
    return true;
}

bool Key::ReadNumber(std::string_view name, uint32_t& out) const {
    auto value = ReadStored(root_, folded_, name);
    auto number = value ? NumberOf(*value) : std::nullopt;
    if (!number) {
        return false;
    }
    out = *number;
    return true;
}

std::optional<Value> Key::ReadValue(std::string_view name) const {
    return ReadStored(root_, folded_, name);
}

// The length is not checked against a reader's buffer: 1024 bytes of text are stored as 1025,
// which ReadString with its default size does not read.
bool Key::WriteString(std::string_view name, std::string_view value) const {
    return WriteToKey(root_, folded_, [&](Store& store, int64_t key) {
        return store.PutValue(key, StringValue(name, value));
    });
}

bool Key::WriteNumber(std::string_view name, uint32_t value) const {
    return WriteToKey(root_, folded_, [&](Store& store, int64_t key) {
        return store.PutValue(key, DwordValue(name, value));
    });
}

// Also false when the key has no such value, since RemoveValue wants a row to have gone.
bool Key::DeleteValue(std::string_view name) const {
    return WriteToKey(root_, folded_,
                      [&](Store& store, int64_t key) { return store.RemoveValue(key, name); });
}

bool Key::UpdateNumber(
    std::string_view name,
    const std::function<std::optional<uint32_t>(std::optional<uint32_t>)>& update) const {
    return Update<uint32_t>(root_, folded_, name, NumberOf, update, DwordValue);
}

bool Key::UpdateString(
    std::string_view name,
    const std::function<std::optional<std::string>(const std::optional<std::string>&)>& update,
    size_t bufferSize) const {
    // A stored string too long for bufferSize reaches update as nullopt, just like a missing one,
    // and a string that update then returns replaces it.
    return Update<std::string>(
        root_, folded_, name, [bufferSize](const Value& v) { return AsString(v, bufferSize); },
        [&](std::optional<std::string> current) { return update(current); },
        [](std::string_view n, const std::string& text) { return StringValue(n, text); });
}

// Gives the names of direct subkeys, ordered by folded name. A missing key or a store that cannot
// be opened gives an empty list, the same as a key without subkeys.
std::vector<std::string> Key::SubkeyNames() const {
    std::vector<std::string> names;
    auto store = CurrentStore();
    if (store) {
        store->Read([&] {
            if (auto key = store->FindKey(root_, folded_)) {
                for (auto& [id, name] : store->Subkeys(*key)) {
                    names.push_back(std::move(name));
                }
            }
            return true;
        });
    }
    return names;
}

bool DeleteKey(Root root, std::string_view path) {
    auto split = SplitKeyPath(path);
    // A path without names is the root itself, which cannot be deleted.
    if (!split || split->names.empty()) {
        return false;
    }
    // The subkey check and the removal share one write transaction, so no subkey can appear in
    // between.
    return WriteToKey(root, split->folded, [](Store& store, int64_t key) {
        return !store.HasSubkeys(key) && store.RemoveKey(key);
    });
}

}  // namespace revovu::reg
