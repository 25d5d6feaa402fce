/*
 * Works out the locale for country names from the environment, afresh at each call, with English
 * as the fallback.
 */
#include "provider/display_language.h"

#include <cstdlib>
#include <string>

namespace revovu::telephony::provider {
namespace {

std::string MessageLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

}  // namespace

icu::Locale DisplayLanguage() {
    std::string name = MessageLocaleName();
    // Without either mark the whole name is kept. "C.UTF-8" is cut to "C" and so gives English.
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") {
        return icu::Locale::getEnglish();
    }
    icu::Locale locale(name.c_str());
    return locale.isBogus() ? icu::Locale::getEnglish() : locale;
}

}  // namespace revovu::telephony::provider
