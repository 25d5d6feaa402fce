// Every fault of the table, each run three ways: messages queued while it lasts, after it
// ended, and after the spooler was stopped and started again. What must hold whatever the
// fault: each message is reported exactly once, the device takes none twice, nothing is
// reported sent that the device did not take, and once the fault is over messages go out.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <thread>

#include "fault_rig.h"

namespace revovu::test {
namespace {

using namespace std::chrono_literals;

constexpr int kPerPhase = 3;
constexpr auto kFaultLasts = 3s;       // how long messages are given while the fault is on
constexpr auto kOutcomesWithin = 20s;  // once it is over

struct Fault {
    const char* name;
    std::vector<std::string> simArgs;
    bool proxied;
    std::string pin;  // stored with the port from the start
    std::function<void(FaultRig&)> begin, end;
};

std::function<void(FaultRig&)> Line(LineFault fault) {
    return [fault](FaultRig& rig) { rig.proxy().SetFault(fault); };
}
void Nothing(FaultRig&) {}
// Answers held back while the fault lasted still come; it is over once they have.
void EndHold(FaultRig& rig) {
    rig.proxy().SetFault(LineFault::kNone);
    std::this_thread::sleep_for(2 * LineProxy::kHeldFor);
}

const std::vector<Fault>& Faults() {
    static const std::vector<Fault> faults = {
        {"no prompt", {}, true, "", Line(LineFault::kNoPrompt), Line(LineFault::kNone)},
        {"+CMS ERROR", {"--fail-submits", std::to_string(kPerPhase)}, false, "", Nothing, Nothing},
        {"slow device", {"--delay", "150"}, false, "", Nothing, Nothing},
        {"stopped device", {}, true, "", Line(LineFault::kStopped), Line(LineFault::kNone)},
        {"held bytes", {}, true, "", Line(LineFault::kHold), EndHold},
        {"dropped bytes", {}, true, "", Line(LineFault::kDrop), Line(LineFault::kNone)},
        {"random bytes", {}, true, "", Line(LineFault::kNoise), Line(LineFault::kNone)},
        {"fake result line", {}, true, "", Line(LineFault::kFakeResult), Line(LineFault::kNone)},
        {"unplug and replug",
         {},
         false,
         "",
         [](FaultRig& rig) { rig.sim().Unplug(); },
         [](FaultRig& rig) { rig.sim().Replug(); }},
        {"modem reset",
         {"--pin", "4321"},
         false,
         "4321",
         [](FaultRig& rig) {
             rig.sim().Control({{"restart", true}});
         },
         Nothing},
        // The SIM stays unlocked: only the device's own start-up lines tell of the restart.
        {"announced reset",
         {"--restart-announce", "RDY|+CPIN: READY|SMS Ready"},
         false,
         "",
         [](FaultRig& rig) {
             rig.sim().Control({{"restart", true}});
         },
         Nothing},
        {"bad PIN",
         {"--pin", "4321"},
         false,
         "",
         [](FaultRig& rig) {
             rig.SetPin("1111");
             rig.BringUpAgain();
         },
         [](FaultRig& rig) {
             rig.SetPin("4321");
             rig.BringUpAgain();
         }},
    };
    return faults;
}

void ExpectNoneOf(const std::vector<std::string>& texts, const char* what) {
    for (const std::string& text : texts) {
        ADD_FAILURE() << "\"" << text << "\" " << what;
    }
}

std::vector<PhaseRow> RunThrough(const Fault& fault) {
    SCOPED_TRACE(fault.name);
    FaultRig rig(fault.simArgs, fault.proxied, fault.pin);
    rig.StartComponent();
    fault.begin(rig);
    rig.Queue("during", kPerPhase);
    rig.WaitForOutcomes(kFaultLasts);
    fault.end(rig);
    rig.Queue("after", kPerPhase);
    EXPECT_TRUE(rig.WaitForOutcomes(kOutcomesWithin)) << "messages were never reported";
    rig.StopComponent();
    rig.StartComponent();
    rig.Queue("restart", kPerPhase);
    EXPECT_TRUE(rig.WaitForOutcomes(kOutcomesWithin)) << "messages were never reported";
    rig.StopComponent();

    std::vector<PhaseRow> rows;
    for (const char* phase : {"during", "after", "restart"}) {
        rows.push_back(rig.Count(fault.name, phase));
        EXPECT_EQ(rows.back().unreported, 0) << phase;
    }
    EXPECT_EQ(rows[1].sent, kPerPhase) << "after the fault ended";
    EXPECT_EQ(rows[2].sent, kPerPhase) << "after the restart";
    ExpectNoneOf(rig.ReportedTwice(), "was reported twice");
    ExpectNoneOf(rig.SubmittedTwice(), "was taken twice by the device");
    ExpectNoneOf(rig.SentButNeverSubmitted(), "was reported sent, but no device took it");
    return rows;
}

TEST(FaultMatrix, EveryMessageIsReportedOnceAndGoesOutOnceTheFaultIsOver) {
    std::vector<PhaseRow> table;
    for (const Fault& fault : Faults()) {
        const std::vector<PhaseRow> rows = RunThrough(fault);
        table.insert(table.end(), rows.begin(), rows.end());
    }
    PrintTable(std::cout, table);
}

}  // namespace
}  // namespace revovu::test
