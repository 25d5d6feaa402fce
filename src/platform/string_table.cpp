/*
 * Finds texts by identifier in the compiled-in table and picks the German or English one from the
 * locale environment. Without an explicit language, the environment is read on every lookup.
 */
#include "platform/string_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>

#include "platform/string_table_data.h"

namespace revovu {

namespace {

std::span<const strings::Entry> Entries() {
    return {strings::kEntries, strings::kEntryCount};
}

}  // namespace

Language CurrentLanguage() {
    // The order in which the C library resolves the message locale.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0')
            continue;
        // The first non-empty variable decides alone: LC_ALL=C with LANG=de_DE gives English.
        return std::strncmp(value, "de", 2) == 0 ? Language::German : Language::English;
    }
    return Language::English;
}

std::string LoadString(unsigned id) {
    return LoadString(id, CurrentLanguage());
}

std::string LoadString(unsigned id, Language language) {
    const auto entries = Entries();
    const auto it = std::lower_bound(
        entries.begin(), entries.end(), id,
        [](const strings::Entry& entry, unsigned wanted) { return entry.id < wanted; });
    // lower_bound stops at the first identifier not below the wanted one, so a gap needs this
    // check: with 10 and 20 in the table, 15 lands on 20 and gives an empty string.
    if (it == entries.end() || it->id != id)
        return {};
    return std::string(language == Language::German ? it->german : it->english);
}

std::vector<unsigned> StringTableIds() {
    std::vector<unsigned> ids;
    ids.reserve(strings::kEntryCount);
    for (const auto& entry : Entries())
        ids.push_back(entry.id);
    return ids;
}

}  // namespace revovu
