// The functions this provider offers. It serves the country list and has no line devices:
// lineInitialize connects with zero devices (not "no device", which asks a person to install
// one; modems reach revovu as its ports), and the device and call functions are not offered
// at all, so the component's stubs answer them with "operation unavailable".
#include <algorithm>
#include <new>
#include <type_traits>
#include <vector>

#include "provider/country_list_writer.h"
#include "provider/country_table.h"
#include "provider/display_language.h"
#include "provider/line_applications.h"
#include "telephony/line_stubs.h"

using namespace revovu::telephony;
using namespace revovu::telephony::provider;

#define REVOVU_PROVIDER_EXPORT extern "C" [[gnu::visibility("default")]]

REVOVU_PROVIDER_EXPORT int32_t lineInitialize(LineAppHandle* app, void* /*instance*/,
                                              LineCallback callback, const char* /*appName*/,
                                              uint32_t* numDevs) {
    if (app == nullptr || callback == nullptr || numDevs == nullptr) {
        return kLineErrInvalPointer;
    }
    try {
        *app = ConnectApplication();
    } catch (const std::bad_alloc&) {
        return kLineErrNoMem;
    }
    *numDevs = 0;
    return kLineOk;
}

REVOVU_PROVIDER_EXPORT int32_t lineShutdown(LineAppHandle app) {
    return DisconnectApplication(app) ? kLineOk : kLineErrInvalAppHandle;
}

namespace {

int32_t FillCountryList(uint32_t countryId, LineCountryList& list) {
    std::vector<CountryRow> countries = CountriesByName(DisplayLanguage());
    if (countryId == kAllCountries) {
        WriteCountryList(countries, list);
        return kLineOk;
    }
    const auto it = std::find_if(countries.begin(), countries.end(),
                                 [&](const CountryRow& row) { return row.id == countryId; });
    if (it == countries.end()) {
        return kLineErrInvalCountryCode;
    }
    WriteCountryList({&*it, 1}, list);
    return kLineOk;
}

}  // namespace

REVOVU_PROVIDER_EXPORT int32_t lineGetCountry(uint32_t countryId, uint32_t apiVersion,
                                              LineCountryList* list) {
    if (list == nullptr) {
        return kLineErrInvalPointer;
    }
    if (apiVersion < kOldestLineApiVersion || apiVersion > kLineApiVersion) {
        return kLineErrIncompatibleApiVersion;
    }
    if (list->totalSize < sizeof(LineCountryList)) {
        return kLineErrStructureTooSmall;
    }
    try {
        return FillCountryList(countryId, *list);
    } catch (const std::bad_alloc&) {
        return kLineErrNoMem;
    } catch (...) {
        return kLineErrOperationFailed;
    }
}

// The component calls these through its stubs: the signatures must be the stubs' own.
static_assert(
    std::is_same_v<decltype(::lineInitialize), decltype(revovu::telephony::lineInitialize)>);
static_assert(std::is_same_v<decltype(::lineShutdown), decltype(revovu::telephony::lineShutdown)>);
static_assert(
    std::is_same_v<decltype(::lineGetCountry), decltype(revovu::telephony::lineGetCountry)>);
