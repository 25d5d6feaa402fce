#include "platform/registry_store_legacy.h"

#include "platform/host_text_cp1252.h"
#include "platform/registry_names.h"

namespace revovu::reg {
namespace {

// The string types: REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ.
bool HoldsText(uint32_t type) {
    return type == kTypeString || type == 2 || type == 7;
}

std::string_view BytesOf(sqlite3_value* value) {
    const void* bytes = sqlite3_value_blob(value);
    const int size = sqlite3_value_bytes(value);
    return bytes ? std::string_view(static_cast<const char*>(bytes), size) : std::string_view();
}

void ResultBytes(sqlite3_context* context, const std::string& bytes) {
    sqlite3_result_blob(context, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

// SQL functions for the conversion, on blobs: cp1252_to_utf8(text), fold_name(name) and
// utf8_data(type, data), the data of a string type converted and any other left as it is.
void Cp1252ToUtf8Function(sqlite3_context* context, int, sqlite3_value** arguments) {
    ResultBytes(context, Cp1252ToUtf8(BytesOf(arguments[0])));
}

void FoldNameFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    ResultBytes(context, FoldName(BytesOf(arguments[0])));
}

void Utf8DataFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    const auto type = static_cast<uint32_t>(sqlite3_value_int64(arguments[0]));
    const std::string_view data = BytesOf(arguments[1]);
    ResultBytes(context, HoldsText(type) ? Cp1252ToUtf8(data) : std::string(data));
}

bool AddFunction(sqlite3* db, const char* name, int arguments,
                 void (*function)(sqlite3_context*, int, sqlite3_value**)) {
    return sqlite3_create_function_v2(db, name, arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                      nullptr, function, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Keys keep their ids, which values and subkeys refer to: a changed key first gets a path no
// key can have (a number), so no new path meets an old one on the way. Values are taken out
// and put back converted.
constexpr const char* kConversion = R"sql(
CREATE TEMP TABLE legacy_keys AS
  SELECT id, name, path FROM keys
  WHERE cp1252_to_utf8(name) != name OR cp1252_to_utf8(path) != path;
UPDATE keys SET path = -id WHERE id IN (SELECT id FROM legacy_keys);
UPDATE keys SET name = cp1252_to_utf8(old.name), path = fold_name(cp1252_to_utf8(old.path))
  FROM legacy_keys AS old WHERE keys.id = old.id;
CREATE TEMP TABLE legacy_vals AS
  SELECT key, name, fold, type, data FROM vals
  WHERE cp1252_to_utf8(name) != name OR utf8_data(type, data) != data;
DELETE FROM vals WHERE (key, fold) IN (SELECT key, fold FROM legacy_vals);
INSERT INTO vals(key, name, fold, type, data)
  SELECT key, cp1252_to_utf8(name), fold_name(cp1252_to_utf8(name)), type, utf8_data(type, data)
  FROM legacy_vals;
DROP TABLE legacy_keys;
DROP TABLE legacy_vals;
)sql";

}  // namespace

bool ConvertLegacyText(sqlite3* db) {
    return AddFunction(db, "cp1252_to_utf8", 1, Cp1252ToUtf8Function) &&
           AddFunction(db, "fold_name", 1, FoldNameFunction) &&
           AddFunction(db, "utf8_data", 2, Utf8DataFunction) &&
           sqlite3_exec(db, kConversion, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string LegacyTextToUtf8(std::string_view stored) {
    return Cp1252ToUtf8(stored);
}

Value LegacyValueToUtf8(Value stored) {
    stored.name = Cp1252ToUtf8(stored.name);
    if (HoldsText(stored.type)) {
        stored.data = Cp1252ToUtf8(stored.data);
    }
    return stored;
}

std::optional<std::string> Utf8ToLegacyText(std::string_view text) {
    return Utf8ToCp1252(text);
}

}  // namespace revovu::reg
