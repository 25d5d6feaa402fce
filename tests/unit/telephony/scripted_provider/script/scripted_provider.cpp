// A telephony provider that answers as the test scripts it and logs every call, for the
// paths of the country list that the real provider never takes. Its list holds two countries
// in a fixed order that is not alphabetical.
#include <mutex>
#include <string>
#include <vector>

#include "provider/country_list_writer.h"
#include "scripted_answers.h"
#include "telephony/line_types.h"

using namespace revovu::telephony;
using revovu::test::ScriptedAnswers;

namespace {

// Appears in the log as "lineShutdown 7", the text the tests expect, so the two must change
// together.
constexpr LineAppHandle kScriptedApp = 7;

// The exported functions hold the mutex while they use the other members; Log() takes no lock
// itself and relies on its caller for that.
struct Provider {
    std::mutex mutex;
    ScriptedAnswers answers;
    int initializeCalls = 0;
    std::string calls;

    void Log(const std::string& call) { calls += (calls.empty() ? "" : "; ") + call; }
};

Provider& TheProvider() {
    static Provider provider;
    return provider;
}

// Germany with id 2 links to id 1, France, whose 0 ends the chain.
const std::vector<provider::CountryRow> kCountries = {
    {2, 49, 1, "Germany"},
    {1, 33, 0, "France"},
};

}  // namespace

// C linkage keeps the plain names that dlsym looks up, and default visibility exports them even
// where the build hides symbols.
#define SCRIPTED_EXPORT extern "C" [[gnu::visibility("default")]]

SCRIPTED_EXPORT void ScriptTelephony(const ScriptedAnswers* answers) {
    Provider& provider = TheProvider();
    std::lock_guard lock(provider.mutex);
    // Copied, so the caller's answers may be temporary.
    provider.answers = *answers;
    provider.initializeCalls = 0;
    provider.calls.clear();
}

SCRIPTED_EXPORT const char* TelephonyCalls() {
    Provider& provider = TheProvider();
    std::lock_guard lock(provider.mutex);
    // Points into the provider's own string, so the caller must copy it before another call
    // changes the log.
    return provider.calls.c_str();
}

SCRIPTED_EXPORT int32_t lineInitialize(LineAppHandle* app, void*, LineCallback, const char*,
                                       uint32_t* numDevs) {
    Provider& provider = TheProvider();
    std::lock_guard lock(provider.mutex);
    provider.Log("lineInitialize");
    // With initializeReinits at 1 the first call compares 0 < 1 and answers reinit, the second 1 <
    // 1 and goes on.
    if (provider.initializeCalls++ < provider.answers.initializeReinits) {
        return kLineErrReinit;
    }
    if (provider.answers.initializeResult == kLineOk) {
        *app = kScriptedApp;
        *numDevs = 0;
    }
    return provider.answers.initializeResult;
}

SCRIPTED_EXPORT int32_t lineShutdown(LineAppHandle app) {
    Provider& provider = TheProvider();
    std::lock_guard lock(provider.mutex);
    provider.Log("lineShutdown " + std::to_string(app));
    return kLineOk;
}

SCRIPTED_EXPORT int32_t lineGetCountry(uint32_t, uint32_t, LineCountryList* list) {
    Provider& provider = TheProvider();
    std::lock_guard lock(provider.mutex);
    provider.Log("lineGetCountry " + std::to_string(list->totalSize));
    const ScriptedAnswers& answers = provider.answers;
    if (answers.countryResult != kLineOk) {
        return answers.countryResult;
    }
    provider::WriteCountryList(kCountries, *list);
    // Changes the size after the list is written and wins over the override: a buffer of 24 is
    // told 25, one of 25 is told 26.
    if (answers.neededGrowsEachCall) {
        list->neededSize = list->totalSize + 1;
    } else if (answers.neededSizeOverride != 0) {
        list->neededSize = answers.neededSizeOverride;
    }
    return kLineOk;
}
