// The country list's side of the conversation with a provider: the connection around the
// list, the wait while the provider is set up again, the sizes of its calls, and the empty
// list for a provider that fails or never settles on a size.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/message_queue.h"
#include "platform/timing.h"
#include "scripted_answers.h"
#include "telephony/country_list.h"
#include "telephony/line_types.h"
#include "temp_registry.h"

namespace revovu::telephony {
namespace {

using test::ScriptedAnswers;

constexpr const char* kBothCountries = "Germany (49)|France (33)|";
// The fixed part, two entries, "Germany" and "France" with their terminating zeros.
constexpr int kNeededSize = 24 + 2 * 44 + 8 + 7;
// The sum is 24 + 88 + 8 + 7 = 127, so the log should read "lineGetCountry 24; lineGetCountry
// 127".
const std::string kFetchBoth = "lineGetCountry 24; lineGetCountry " + std::to_string(kNeededSize);

// The scripted provider as the stubs opened it: the same object, kept open.
template <typename Function>
Function* ScriptedFunction(const char* name) {
    // Opened once and never closed. Opening a library that is already loaded gives the same
    // object, so the answers set here reach the provider the stubs call.
    static void* const provider =
        dlopen(std::getenv("REVOVU_TELEPHONY_PROVIDER"), RTLD_NOW | RTLD_LOCAL);
    return reinterpret_cast<Function*>(provider ? dlsym(provider, name) : nullptr);
}

// Has to return void because it uses ASSERT. A failure ends this helper, not the test that called
// it.
void Script(const ScriptedAnswers& answers) {
    auto* script = ScriptedFunction<test::ScriptTelephonyFunction>("ScriptTelephony");
    ASSERT_NE(script, nullptr) << dlerror();
    script(&answers);
}

// Returns a copy of the log, which stays unchanged when the provider logs more calls.
std::string Calls() {
    auto* calls = ScriptedFunction<test::TelephonyCallsFunction>("TelephonyCalls");
    return calls ? calls() : "(no scripted provider)";
}

class ScriptedCountryList : public ::testing::Test {
  protected:
    // Cuts the wait from its default of 5000 ms to 1 ms, so cases with a reinit answer run
    // quickly.
    void SetUp() override { registry_.SetTiming("Telephony Reinit Wait", 1); }
    test::TempRegistry registry_;
};

TEST_F(ScriptedCountryList, SecondCallGetsExactlyTheNeededSizeAndTheProvidersOrderStays) {
    Script({});
    EXPECT_EQ(CountryListText(), kBothCountries);
    EXPECT_EQ(Calls(), "lineInitialize; " + kFetchBoth + "; lineShutdown 7");
}

TEST_F(ScriptedCountryList, ListComesWhetherOrNotTheConnectionOpens) {
    struct Case {
        const char* name;
        int reinits;
        int32_t initializeResult;
        std::string calls;
    };
    // The list is fetched in each case; only the calls around it differ. A reinit answer allows
    // one more lineInitialize, so two of them use up both tries and the fetch goes on without a
    // connection. lineShutdown follows only when a handle was given out.
    const std::vector<Case> cases = {
        {"reinit, then connected", 1, kLineOk,
         "lineInitialize; lineInitialize; " + kFetchBoth + "; lineShutdown 7"},
        {"reinit twice: one more try only, closed", 2, kLineOk,
         "lineInitialize; lineInitialize; " + kFetchBoth},
        {"no line device: no shutdown", 0, kLineErrNoDevice, "lineInitialize; " + kFetchBoth},
        {"failed: no shutdown", 0, kLineErrOperationFailed, "lineInitialize; " + kFetchBoth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script({.initializeReinits = c.reinits, .initializeResult = c.initializeResult});
        EXPECT_EQ(CountryListText(), kBothCountries);
        EXPECT_EQ(Calls(), c.calls);
    }
}

TEST_F(ScriptedCountryList, ReinitWaitKeepsTheCallingThreadsWindowsAlive) {
    // Long enough to measure, in place of the 1 ms from SetUp().
    registry_.SetTiming("Telephony Reinit Wait", 50);
    bool handled = false;
    const WindowHandle window = CreateHiddenWindow("sheet", [&](uint32_t, intptr_t, intptr_t) {
        handled = true;
        return intptr_t{0};
    });
    // The message is posted before the list is asked for and the test runs no message loop itself,
    // so it can only be handled if the wait inside CountryListText() does so.
    ASSERT_TRUE(PostMessage(window, 0x8001, 0, 0));
    Script({.initializeReinits = 1});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CountryListText(), kBothCountries);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_TRUE(handled);
    DestroyHiddenWindow(window);
}

TEST_F(ScriptedCountryList, ProviderThatFailsOrNeverSettlesGivesAnEmptyList) {
    struct Case {
        const char* name;
        ScriptedAnswers answers;
        std::string fetches;
    };
    // A needed size of 2 << 20, or 2097152 bytes, is given up on without a second call. When the
    // size keeps growing, each call uses the size just reported, 24, 25, 26, 27, and the fourth is
    // the last.
    const std::vector<Case> cases = {
        {"lineGetCountry fails", {.countryResult = kLineErrOperationFailed}, "lineGetCountry 24"},
        {"needed size beyond any list", {.neededSizeOverride = 2u << 20}, "lineGetCountry 24"},
        {"needed size grows at every call",
         {.neededGrowsEachCall = true},
         "lineGetCountry 24; lineGetCountry 25; lineGetCountry 26; lineGetCountry 27"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script(c.answers);
        EXPECT_EQ(CountryListText(), "");
        // The connection did open in these cases, so it must be closed even though the fetch
        // failed.
        EXPECT_EQ(Calls(), "lineInitialize; " + c.fetches + "; lineShutdown 7");
    }
}

// Reads the table of defaults without the fixture, whose SetUp() shortens this very wait.
TEST(TelephonyTiming, ReinitWaitDefaultsToFiveSeconds) {
    for (const TimingEntry& entry : AllTimingConstants()) {
        if (entry.name == "Telephony Reinit Wait") {
            EXPECT_EQ(entry.defaultMs, 5000u);
            return;
        }
    }
    // Reached only if the loop found no such entry; otherwise a missing name would pass unnoticed.
    ADD_FAILURE() << "no Telephony Reinit Wait";
}

}  // namespace
}  // namespace revovu::telephony
