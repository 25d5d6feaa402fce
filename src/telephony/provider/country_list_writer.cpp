/*
 * Lays a country list out in one block owned by the caller: fixed part, entry array, then the
 * zero-terminated names back to back. The total is worked out before any entry is written, so the
 * block is either filled completely or left as a valid header without entries.
 */
#include "provider/country_list_writer.h"

#include <cstddef>
#include <cstring>

namespace revovu::telephony::provider {
namespace {

// The entries follow the fixed part, the names follow the entries.
uint32_t EntriesEnd(std::size_t count) {
    // Given an index, this is also where that entry starts: EntriesEnd(2) is 24 + 2 * 44 = 112,
    // the place of the third entry.
    return static_cast<uint32_t>(sizeof(LineCountryList) + count * sizeof(LineCountryEntry));
}

uint32_t NeededSize(std::span<const CountryRow> countries) {
    uint32_t size = EntriesEnd(countries.size());
    for (const CountryRow& country : countries) {
        size += static_cast<uint32_t>(country.name.size() + 1);
    }
    return size;
}

}  // namespace

void WriteCountryList(std::span<const CountryRow> countries, LineCountryList& list) {
    const uint32_t needed = NeededSize(countries);
    list.neededSize = needed;
    list.usedSize = sizeof(LineCountryList);
    list.numCountries = 0;
    list.countryListSize = 0;
    list.countryListOffset = 0;
    if (needed > list.totalSize) {
        return;
    }
    auto* bytes = reinterpret_cast<std::byte*>(&list);
    uint32_t nameOffset = EntriesEnd(countries.size());
    for (std::size_t i = 0; i < countries.size(); ++i) {
        const CountryRow& country = countries[i];
        const auto nameSize = static_cast<uint32_t>(country.name.size() + 1);
        // With two countries the first name goes to offset 112; "Chad" takes 5 bytes with its
        // zero, so the next starts at 117.
        const LineCountryEntry entry{
            country.id, country.code, country.nextId, nameSize, nameOffset, 0, 0, 0, 0, 0, 0};
        std::memcpy(bytes + EntriesEnd(i), &entry, sizeof entry);
        std::memcpy(bytes + nameOffset, country.name.c_str(), nameSize);
        nameOffset += nameSize;
    }
    list.usedSize = needed;
    list.numCountries = static_cast<uint32_t>(countries.size());
    list.countryListSize = static_cast<uint32_t>(countries.size() * sizeof(LineCountryEntry));
    list.countryListOffset = sizeof(LineCountryList);
}

}  // namespace revovu::telephony::provider
