// The component's string tables, English (1033) and German (1031), with the same identifiers.
// Texts come back as UTF-8, the internal text.
#pragma once

#include <string>
#include <vector>

namespace revovu {

enum class Language { English = 1033, German = 1031 };

// German when LC_ALL, LC_MESSAGES or LANG (the first one set and not empty) starts with "de",
// else English.
Language CurrentLanguage();

// The entry in the current language; empty when the table has no such entry.
std::string LoadString(unsigned id);
std::string LoadString(unsigned id, Language language);

// Every identifier of the tables, ascending.
std::vector<unsigned> StringTableIds();

}  // namespace revovu
