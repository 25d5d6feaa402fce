// Without its provider the component still works: every stub answers "operation unavailable",
// the country list is empty, and a provider that turns up later is not opened (neither by a
// stub that failed nor by one called for the first time).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "telephony/country_list.h"
#include "telephony/line_stubs.h"

namespace revovu::telephony {
namespace {

namespace fs = std::filesystem;

// Every stub, called with arguments it could not act on.
const std::vector<std::pair<const char*, std::function<int32_t()>>>& EveryStub() {
    static LineCountryList list{sizeof list, 0, 0, 0, 0, 0};
    static LineAppHandle app = 0;
    static LineHandle line = 0;
    static uint32_t number = 0;
    static const std::vector<std::pair<const char*, std::function<int32_t()>>> stubs = {
        {"lineAccept", [] { return lineAccept(1, nullptr, 0); }},
        {"lineAnswer", [] { return lineAnswer(1, nullptr, 0); }},
        {"lineClose", [] { return lineClose(1); }},
        {"lineDeallocateCall", [] { return lineDeallocateCall(1); }},
        {"lineDrop", [] { return lineDrop(1, nullptr, 0); }},
        {"lineGetAddressStatus", [] { return lineGetAddressStatus(1, 0, nullptr); }},
        {"lineGetCallStatus", [] { return lineGetCallStatus(1, nullptr); }},
        {"lineGetCountry", [] { return lineGetCountry(kAllCountries, kLineApiVersion, &list); }},
        {"lineGetDevCaps", [] { return lineGetDevCaps(1, 0, kLineApiVersion, 0, nullptr); }},
        {"lineGetDevConfig", [] { return lineGetDevConfig(0, nullptr, "comm/datamodem"); }},
        {"lineGetID", [] { return lineGetID(1, 0, 0, 0, nullptr, "comm"); }},
        {"lineInitialize",
         [] { return lineInitialize(&app, nullptr, nullptr, "revovu", &number); }},
        {"lineNegotiateAPIVersion",
         [] {
             return lineNegotiateAPIVersion(1, 0, 0x00010004, kLineApiVersion, &number, nullptr);
         }},
        {"lineOpen", [] { return lineOpen(1, 0, &line, kLineApiVersion, 0, 0, 0, 0, nullptr); }},
        {"lineSetCallPrivilege", [] { return lineSetCallPrivilege(1, 0); }},
        {"lineSetDevConfig", [] { return lineSetDevConfig(0, nullptr, 0, "comm/datamodem"); }},
        {"lineSetStatusMessages", [] { return lineSetStatusMessages(1, 0, 0); }},
        {"lineShutdown", [] { return lineShutdown(1); }},
        {"lineTranslateDialog", [] { return lineTranslateDialog(1, 0, kLineApiVersion, 0, ""); }},
    };
    return stubs;
}

TEST(WithoutProvider, EveryStubAnswersOperationUnavailableAndTheListIsEmpty) {
    for (int round = 0; round < 2; ++round) {
        for (const auto& [name, call] : EveryStub()) {
            EXPECT_EQ(call(), kLineErrOperationUnavail) << name << ", call " << round + 1;
        }
    }
    EXPECT_EQ(CountryListText(), "");
}

TEST(WithoutProvider, AProviderThatAppearsLaterIsNotOpened) {
    // A folder of this test's own, so tests running beside it still miss the provider.
    char pattern[] = "/tmp/revovu-telephony-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    const fs::path provider = folder / "librevovu-telephony.so.1";
    // Read at the first call; in a process where another test called first, that call failed
    // on the absent file already.
    setenv("REVOVU_TELEPHONY_PROVIDER", provider.c_str(), 1);
    EXPECT_EQ(CountryListText(), "");
    fs::copy_file(REAL_PROVIDER, provider);
    // The stubs called so far remember their own failure; lineShutdown, not called yet, finds
    // the library's.
    EXPECT_EQ(CountryListText(), "");
    EXPECT_EQ(lineShutdown(1), kLineErrOperationUnavail);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace revovu::telephony
