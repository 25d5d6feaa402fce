// SIM PIN and PUK (07.07 8.3, 7.5).
#include "modem.h"

#include <algorithm>

namespace revovu::sim {
namespace {

// Applied to a new PIN only. The old PIN and the PUK are compared as text, so a badly formed one
// is simply wrong and costs a try.
bool IsPinText(const std::string& text) {
    return text.size() >= 4 && text.size() <= 8 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// The PIN state decides what a set means: SimPin expects the PIN, SimPuk the PUK and a new PIN.
// Failed tries lead from SimPin to SimPuk and from there to Blocked, and this command offers no
// way out of Blocked.
Result Modem::OnPin(const AtCommand& c, Response& r) {
    switch (c.form) {
        case CommandForm::Test:
            return Result::Ok();
        case CommandForm::Query: {
            // Blocked has no state text of its own; the query fails with a SIM failure, as a set
            // does in that state.
            if (pinState_ == PinState::Blocked) {
                return Result::Cme(cme::kSimFailure);
            }
            const char* state = pinState_ == PinState::Ready    ? "READY"
                                : pinState_ == PinState::SimPin ? "SIM PIN"
                                                                : "SIM PUK";
            r.Info("+CPIN", options_.quotedCpin ? "\"" + std::string(state) + "\"" : state);
            return Result::Ok();
        }
        case CommandForm::Set: {
            auto args = SplitArguments(c.args);
            if (!args || args->empty() || args->size() > 2) {
                return Result::Error();
            }
            // One quoted field is enough to refuse the whole command when pinUnquoted is set, and
            // no try is used up.
            bool anyQuoted =
                std::any_of(args->begin(), args->end(), [](const Argument& a) { return a.quoted; });
            if (options_.pinUnquoted && anyQuoted) {
                return Result::Error();  // this firmware's parser takes no quotes here
            }
            switch (pinState_) {
                case PinState::SimPin:
                    // The number of fields is checked before the code, so a PUK and new PIN sent
                    // while the PIN is awaited do not cost a PIN try.
                    return args->size() == 1 ? EnterPin(*args) : Result::Cme(cme::kNotAllowed);
                case PinState::SimPuk:
                    // A lone PIN sent now is answered with "PUK required" and leaves the PUK
                    // counter alone.
                    return args->size() == 2 ? EnterPuk(*args) : Result::Cme(cme::kSimPukRequired);
                case PinState::Ready:
                    return Result::Cme(cme::kNotAllowed);
                case PinState::Blocked:
                    return Result::Cme(cme::kSimFailure);
            }
            return Result::Error();
        }
        case CommandForm::Action:
            return Result::Error();
    }
    return Result::Error();
}

Result Modem::EnterPin(const std::vector<Argument>& args) {
    if (args[0].text != pin_) {
        return WrongPin();
    }
    pinState_ = PinState::Ready;
    // Success restores the full count: with three tries allowed, two wrong PINs and then the right
    // one leave three again.
    pinTriesLeft_ = options_.pinTries;
    return Result::Ok();
}

Result Modem::WrongPin() {
    // Shared by EnterPin and OnChangePassword, so wrong PINs in either draw on one counter. With
    // one try left the count drops to 0 and the state turns to SimPuk, but this reply is still
    // "incorrect password"; the next +CPIN query shows the change.
    if (--pinTriesLeft_ <= 0) {
        pinState_ = PinState::SimPuk;
    }
    return Result::Cme(cme::kIncorrectPassword);
}

Result Modem::EnterPuk(const std::vector<Argument>& args) {
    if (args[0].text != options_.puk) {
        if (--pukTriesLeft_ <= 0) {
            pinState_ = PinState::Blocked;
        }
        return Result::Cme(cme::kIncorrectPassword);
    }
    // The PUK was right, so a malformed new PIN costs no PUK try. It does not restore the counter
    // either, and the state stays SimPuk.
    if (!IsPinText(args[1].text)) {
        return Result::Cme(cme::kIncorrectPassword);
    }
    // The new PIN replaces the old, the SIM is ready at once without a separate PIN entry, and
    // both counters start afresh.
    pin_ = args[1].text;
    pinState_ = PinState::Ready;
    pinTriesLeft_ = options_.pinTries;
    pukTriesLeft_ = options_.pukTries;
    return Result::Ok();
}

Result Modem::OnChangePassword(const AtCommand& c, Response& r) {
    if (c.form == CommandForm::Test) {
        // The 8 is the greatest length IsPinText accepts for a PIN.
        r.Info("+CPWD", "(\"SC\",8)");
        return Result::Ok();
    }
    if (c.form != CommandForm::Set) {
        return Result::Error();
    }
    auto args = SplitArguments(c.args);
    if (!args || args->size() != 3) {
        return Result::Error();
    }
    // The SIM PIN, "SC", is the one facility known here. The name is checked before the old PIN,
    // so another facility costs no try.
    if ((*args)[0].text != "SC") {
        return Result::Cme(cme::kNotSupported);
    }
    if ((*args)[1].text != pin_) {
        return WrongPin();
    }
    // The old PIN has matched by now, so a malformed new one is refused without using up a try,
    // and the old PIN stays valid.
    if (!IsPinText((*args)[2].text)) {
        return Result::Cme(cme::kIncorrectPassword);
    }
    pin_ = (*args)[2].text;
    pinTriesLeft_ = options_.pinTries;
    return Result::Ok();
}

}  // namespace revovu::sim
