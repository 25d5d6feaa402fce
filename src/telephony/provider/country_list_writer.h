// Fills a caller's country list: the fixed part always, with the size the whole list needs;
// the entries and their names only when that size fits in the caller's totalSize.
#pragma once

#include <span>

#include "provider/country_table.h"
#include "telephony/line_types.h"

namespace revovu::telephony::provider {

// The caller's list has at least the fixed part (totalSize checked before).
void WriteCountryList(std::span<const CountryRow> countries, LineCountryList& list);

}  // namespace revovu::telephony::provider
