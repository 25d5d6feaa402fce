// The string tables as compiled into the library (generated from resources/strings.*.txt).
#pragma once

#include <cstddef>

namespace revovu::strings {

// One identifier with its text in both languages, UTF-8 as written in the tables.
struct Entry {
    unsigned id;
    const char* english;
    const char* german;
};

// Sorted by identifier, each identifier once.
extern const Entry kEntries[];
extern const std::size_t kEntryCount;

}  // namespace revovu::strings
