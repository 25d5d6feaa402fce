/*
 * Builds the provider's country rows in three steps: regions are collected and numbered in
 * region-code order, sorted by their names in the given language, then linked and converted to
 * UTF-8. Numbering comes before sorting, so the language changes the order and the nextId links
 * but not the ids. Names stay ICU strings until the end because the collator compares them in that
 * form.
 */
#include "provider/country_table.h"

#include <phonenumbers/phonenumberutil.h>
#include <unicode/coll.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <set>

namespace revovu::telephony::provider {
namespace {

using i18n::phonenumbers::PhoneNumberUtil;

struct NamedRegion {
    uint32_t id;
    uint32_t code;
    icu::UnicodeString name;
};

std::vector<NamedRegion> RegionsWithCallingCodes(const icu::Locale& language) {
    const PhoneNumberUtil& numbers = *PhoneNumberUtil::GetInstance();
    std::set<std::string> regions;  // sorted: the ids follow this order
    numbers.GetSupportedRegions(&regions);
    std::vector<NamedRegion> named;
    uint32_t id = 0;
    for (const std::string& region : regions) {
        // Counted before the skip below, so a region without a calling code still uses up its id
        // and leaves a gap.
        ++id;
        const int code = numbers.GetCountryCodeForRegion(region);
        if (code <= 0) {
            continue;
        }
        icu::UnicodeString name;
        icu::Locale("", region.c_str()).getDisplayCountry(language, name);
        named.push_back({id, static_cast<uint32_t>(code), name});
    }
    return named;
}

void SortByName(std::vector<NamedRegion>& regions, const icu::Locale& language) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(language, status));
    if (U_FAILURE(status) || !collator) {
        // Without the language's rules the names still come in a fixed order.
        std::stable_sort(regions.begin(), regions.end(),
                         [](const auto& a, const auto& b) { return a.name < b.name; });
        return;
    }
    std::stable_sort(regions.begin(), regions.end(), [&](const auto& a, const auto& b) {
        UErrorCode compareStatus = U_ZERO_ERROR;
        // Names that compare equal keep their id order, since the sort is stable and the input
        // comes in that order.
        return collator->compare(a.name, b.name, compareStatus) == UCOL_LESS;
    });
}

}  // namespace

std::vector<CountryRow> CountriesByName(const icu::Locale& language) {
    std::vector<NamedRegion> regions = RegionsWithCallingCodes(language);
    SortByName(regions, language);
    std::vector<CountryRow> rows;
    rows.reserve(regions.size());
    for (const NamedRegion& region : regions) {
        if (!rows.empty()) {
            // A row learns its successor only when that one arrives: sorted ids 7, 3 give row 7
            // the nextId 3, and row 3 keeps 0.
            rows.back().nextId = region.id;
        }
        std::string name;
        region.name.toUTF8String(name);
        rows.push_back({region.id, region.code, 0, std::move(name)});
    }
    return rows;
}

}  // namespace revovu::telephony::provider
