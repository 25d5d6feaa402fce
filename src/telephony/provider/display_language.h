// The language a person reads country names in.
#pragma once

#include <unicode/locid.h>

namespace revovu::telephony::provider {

// From the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty, the order in
// which the C library resolves the message locale, without its codeset and modifier
// ("de_DE.UTF-8@euro" reads as de_DE); English for "C", "POSIX" or when none is set.
icu::Locale DisplayLanguage();

}  // namespace revovu::telephony::provider
