/*
 * Runs a spooler against a simulated device and compares what the spooler reported with what the
 * device took. The constructor shortens the timings and starts the device, with a proxy in front
 * if asked; StartComponent then builds the spooler, which SetPin, BringUpAgain and Queue need.
 * Outcomes arrive through onSent and are kept under mutex_ in the rig, so they outlast
 * StopComponent and add up over restarts. The message text, such as "after 0", is the key that
 * ties a queued message to its outcome and its submit, so a phase name may be queued only once per
 * rig.
 */
#include "fault_rig.h"

#include <algorithm>
#include <set>
#include <thread>

namespace revovu::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Each occurrence after the first is returned: a, b, a, a gives a, a.
std::vector<std::string> Repeated(const std::vector<std::string>& texts) {
    std::set<std::string> seen;
    std::vector<std::string> twice;
    for (const std::string& text : texts) {
        if (!seen.insert(text).second) {
            twice.push_back(text);
        }
    }
    return twice;
}

}  // namespace

FaultRig::FaultRig(std::vector<std::string> simArgs, bool proxied, std::string pin)
    : pin_(std::move(pin)) {
    for (const char* delay :
         {"DTR Settle", "Disconnect Settle", "Prompt Delay", "Send Settle", "Resend Pause"}) {
        registry_.SetTiming(delay, 0);
    }
    // Short waits let the port come back soon after a fault, well within the time a test allows
    // for outcomes.
    registry_.SetTiming("Reconnect First Wait", 50);
    registry_.SetTiming("Reconnect Longest Wait", 400);
    // Below the proxy's hold, so that held answers come too late.
    for (const char* timeout : {"Command Timeout", "Prompt Timeout", "Send Timeout"}) {
        registry_.SetTiming(timeout, 500);
    }
    sim_ = std::make_unique<SimProcess>(std::move(simArgs));
    if (proxied) {
        // The proxy is built on the sim's port, so the sim has to be there first.
        proxy_ = std::make_unique<LineProxy>(sim().port(), registry_.dir() + "/proxied");
    }
}

// The spooler reports into members declared after it: it goes first.
FaultRig::~FaultRig() {
    spooler_.reset();
}

const std::string& FaultRig::port() const {
    // With a proxy, the spooler must know the device only by the proxy's port, or its traffic
    // would bypass the fault.
    return proxy_ ? proxy_->port() : sim_->port();
}

void FaultRig::SetPin(const std::string& pin) {
    // Kept here as well, so that the next StartComponent stores it with the new spooler's port.
    pin_ = pin;
    spooler_->ports().SetPin(port(), 1, pin_);
}

void FaultRig::BringUpAgain() {
    if (!pin_.empty()) {
        // The PIN goes first, since a locked SIM refuses much of what start-up asks. Results are
        // ignored here, so a run with a bad PIN carries on.
        spooler_->ports().EnterStoredPin(port());
    }
    spooler_->ports().Reinitialize(port(), true);
}

void FaultRig::StartComponent() {
    spooler_.emplace(clock_);
    // Hooked up before the outbox thread starts, so no report is missed. Being a multimap,
    // outcomes_ keeps a second report of the same text for ReportedTwice to find.
    spooler_->onSent = [this](const COutboxEntry& entry) {
        std::lock_guard lock(mutex_);
        outcomes_.insert({entry.text, {entry.status, Clock::now()}});
    };
    spooler_->ports().AddPort(port(), true, true, false);
    if (!pin_.empty()) {
        spooler_->ports().SetPin(port(), 1, pin_);
    }
    BringUpAgain();
    spooler_->outbox().CreateThread();
    spooler_->outbox().Start();
}

void FaultRig::StopComponent() {
    spooler_.reset();
}

void FaultRig::Queue(const std::string& phase, int count) {
    {
        // The lock ends before the entries are queued, because onSent takes the same mutex. The
        // start time is set first, so no outcome can precede it.
        std::lock_guard lock(mutex_);
        phaseStart_[phase] = Clock::now();
        queued_[phase] += count;
        queuedTotal_ += count;
    }
    for (int i = 0; i < count; ++i) {
        COutboxEntry entry;
        entry.destination = "+4917099";
        entry.portName = port();
        entry.text = phase + " " + std::to_string(i);
        entry.resendAttempts = 0;  // one try: a resend after a lost answer sends twice
        entry.sendTime = clock_.Now();
        spooler_->outbox().Queue(&entry);
    }
}

bool FaultRig::WaitForOutcomes(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    bool all = false;
    while (!all && Clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
        std::lock_guard lock(mutex_);
        // The total runs over all phases: after 3 "during" and 3 "after" messages it waits for 6
        // reports, late ones from the fault included.
        all = static_cast<int>(outcomes_.size()) >= queuedTotal_;
    }
    lastWaitEnd_ = Clock::now();
    return all;
}

PhaseRow FaultRig::Count(const std::string& fault, const std::string& phase) {
    std::lock_guard lock(mutex_);
    PhaseRow row{fault, phase, queued_[phase]};
    Clock::time_point last = phaseStart_[phase];
    std::set<std::string> reported;
    for (const auto& [text, outcome] : outcomes_) {
        // The blank after the phase keeps one phase from matching another whose name merely begins
        // the same.
        if (text.rfind(phase + " ", 0) != 0) {
            continue;
        }
        // A set, so that a double report cannot hide a missing one: "after 0" twice and "after 1"
        // once, all sent, give sent 3 but unreported 1 of 3.
        reported.insert(text);
        row.sent += outcome.status == kEntrySent;
        row.failed += outcome.status == kEntryFailed;
        last = std::max(last, outcome.at);
    }
    row.unreported = row.queued - static_cast<int>(reported.size());
    if (row.unreported > 0) {
        // With messages still open, the time runs to the end of the last wait, not to the last
        // outcome.
        last = lastWaitEnd_;
    }
    row.took = std::chrono::duration_cast<std::chrono::milliseconds>(last - phaseStart_[phase]);
    return row;
}

std::vector<std::string> FaultRig::ReportedTwice() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const auto& entry : outcomes_) {
        texts.push_back(entry.first);
    }
    return Repeated(texts);
}

std::vector<std::string> FaultRig::SubmittedTwice() const {
    return Repeated(AcceptedTexts());
}

std::vector<std::string> FaultRig::SentButNeverSubmitted() {
    const std::vector<std::string> accepted = AcceptedTexts();
    std::lock_guard lock(mutex_);
    std::vector<std::string> phantoms;
    for (const auto& [text, outcome] : outcomes_) {
        if (outcome.status == kEntrySent &&
            std::find(accepted.begin(), accepted.end(), text) == accepted.end()) {
            phantoms.push_back(text);
        }
    }
    return phantoms;
}

std::vector<std::string> FaultRig::AcceptedTexts() const {
    std::vector<std::string> texts;
    for (const nlohmann::json& submit : sim_->Submits()) {
        // A submit without an "accepted" field counts as not taken. The decoded text is preferred,
        // with the plain one as fallback.
        if (submit.value("accepted", false)) {
            texts.push_back(submit.value("decoded", submit.value("text", "")));
        }
    }
    return texts;
}

}  // namespace revovu::test
