// What the scripted telephony provider answers, set by the test before each case, and the
// calls it saw.
#pragma once

#include <cstdint>

namespace revovu::test {

struct ScriptedAnswers {
    int initializeReinits = 0;         // lineInitialize answers "reinit" this many times first
    int32_t initializeResult = 0;      // and then this
    int32_t countryResult = 0;         // lineGetCountry's answer; 0 fills the list
    uint32_t neededSizeOverride = 0;   // reported instead of the list's size when not 0
    bool neededGrowsEachCall = false;  // reports one byte more than the caller gave, every time
};

// Exported by the scripted provider: sets the answers and forgets the calls seen so far.
using ScriptTelephonyFunction = void(const ScriptedAnswers*);
// "lineInitialize; lineGetCountry 24; lineShutdown 7": each call with its buffer size or handle.
using TelephonyCallsFunction = const char*();

}  // namespace revovu::test
