// Registry databases of the first layout (user_version 1 and before) hold every key name, key
// path, value name, fold and string value as Windows-1252 bytes, the internal text of their
// day; from layout 2 on they hold UTF-8.
#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace revovu::reg {

inline constexpr int kUtf8Layout = 2;

// Rewrites every text of a first-layout database as UTF-8, with its folds made anew, inside
// the write transaction the caller holds. False when a step failed; the caller then rolls the
// transaction back, so nothing is half converted.
bool ConvertLegacyText(sqlite3* db);

// A first-layout database this user may only read is read as it is: what it stores is shown
// as UTF-8, and a UTF-8 name or folded path is looked for as it would be stored there
// (nullopt when no stored text can be it: it holds a character Windows-1252 lacks).
std::string LegacyTextToUtf8(std::string_view stored);
Value LegacyValueToUtf8(Value stored);
std::optional<std::string> Utf8ToLegacyText(std::string_view text);

}  // namespace revovu::reg
