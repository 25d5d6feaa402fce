// The countries of the provider: every region that libphonenumber has a calling code for,
// named by ICU in the reader's language.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <unicode/locid.h>

namespace revovu::telephony::provider {

struct CountryRow {
    uint32_t id;       // from 1, in the order of the region codes: the same in every language
    uint32_t code;     // the calling code
    uint32_t nextId;   // the row that follows in this order, 0 after the last
    std::string name;  // UTF-8
};

// Every country, in the order of the names in that language.
std::vector<CountryRow> CountriesByName(const icu::Locale& language);

}  // namespace revovu::telephony::provider
