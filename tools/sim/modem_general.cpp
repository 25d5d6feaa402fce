// V.25ter basic commands, identification, error reporting, character set.
#include "modem.h"

namespace revovu::sim {
namespace {

// A basic command's value: no digits mean 0 (V.25ter 5.3.1).
std::optional<int> BasicValue(const AtCommand& c) {
    // E and E0 reach the same result here: with no digits the answer is 0 before SingleNumber is
    // asked. An empty optional therefore means a malformed value, not a missing one, and callers
    // turn it into ERROR.
    if (c.args.empty()) {
        return 0;
    }
    return SingleNumber(c.args);
}

// E, V, Q: 0 or 1 (no digit: 0) into the switch.
Result SetSwitch(const AtCommand& c, bool& target) {
    auto value = BasicValue(c);
    // The check comes before the write, so a refused command such as ATE2 leaves the switch as it
    // was.
    if (!value || *value > 1) {
        return Result::Error();
    }
    target = *value == 1;
    return Result::Ok();
}

}  // namespace

// Echo is a plain member of the modem, while the V and Q switches sit in format_, the settings
// from which Response objects for pushed lines are built too.
Result Modem::OnEcho(const AtCommand& c, Response&) {
    return SetSwitch(c, echo_);
}
Result Modem::OnVerbose(const AtCommand& c, Response&) {
    return SetSwitch(c, format_.verbose);
}
Result Modem::OnQuiet(const AtCommand& c, Response&) {
    return SetSwitch(c, format_.quiet);
}

// The number is checked for form but selects nothing: Z, Z0 and Z1 all run the same ResetSettings.
// A malformed value returns before the reset, so the settings survive it.
Result Modem::OnReset(const AtCommand& c, Response&) {
    if (!BasicValue(c)) {
        return Result::Error();
    }
    ResetSettings();
    return Result::Ok();
}

// As with Z, the value is checked and then ignored: I, I0 and I3 give the same three lines. The
// texts come straight from the options, without the prefix that idPrefix can put on the +CGM
// answers.
Result Modem::OnInformation(const AtCommand& c, Response& r) {
    if (!BasicValue(c)) {
        return Result::Error();
    }
    r.Line(options_.manufacturer);
    r.Line(options_.model);
    r.Line("Revision: " + options_.revision);
    return Result::Ok();
}

// &C, &D, &K, &W, X, L, M: line and speaker settings that mean nothing on a pty; any
// single-digit value is taken, as a modem does.
Result Modem::OnLineSetting(const AtCommand& c, Response&) {
    auto value = BasicValue(c);
    // The condition groups as (value && *value <= 9), so an empty optional is never read. Nothing
    // is stored: &D2 answers OK and changes no state, and a bare &D counts as 0.
    return value && *value <= 9 ? Result::Ok() : Result::Error();
}

Result Modem::OnSRegister(const AtCommand& c, Response& r) {
    // The register number is part of the command name: for S7, substr(1) leaves "7". It is checked
    // against 255 before it indexes sRegisters_.
    auto number = SingleNumber(c.name.substr(1));
    if (!number || *number > 255) {
        return Result::Error();
    }
    if (c.form == CommandForm::Query) {
        // Room for three digits and the terminating zero. A register holding 50 is shown as 050,
        // and since the set form below refuses values above 255, three digits are enough for what
        // it stores.
        char value[4];
        std::snprintf(value, sizeof value, "%03d", sRegisters_[*number]);
        r.Line(value);
        return Result::Ok();
    }
    // "S0=" without digits sets 0, by the rule in BasicValue. The value is worked out before the
    // form is checked but is used for the set form alone; the remaining forms end in ERROR.
    auto value = BasicValue(c);
    if (c.form != CommandForm::Set || !value || *value > 255) {
        return Result::Error();
    }
    // The line end and backspace characters stay fixed: the framing is built on them.
    bool framing = *number == 3 || *number == 4 || *number == 5;
    // Writing back the value a framing register already holds is allowed, so a setup string that
    // repeats it still gets OK. If S3 holds 13, S3=13 passes and S3=10 is an error that leaves the
    // register alone.
    if (framing && *value != sRegisters_[*number]) {
        return Result::Error();
    }
    sRegisters_[*number] = *value;
    return Result::Ok();
}

// Shared by the four +CG identity commands below. The action form gives the value, the test form a
// bare OK to show the command exists, and the other forms ERROR.
Result Modem::IdentityAnswer(const AtCommand& c, Response& r, const char* name,
                             const std::string& value) {
    if (c.form == CommandForm::Test) {
        return Result::Ok();
    }
    if (c.form != CommandForm::Action) {
        return Result::Error();
    }
    // Some devices name the command in the answer and some send the bare value; idPrefix chooses
    // between them for all four callers at once.
    if (options_.idPrefix) {
        r.Info(name, value);
    } else {
        r.Line(value);
    }
    return Result::Ok();
}

Result Modem::OnManufacturer(const AtCommand& c, Response& r) {
    return IdentityAnswer(c, r, "+CGMI", options_.manufacturer);
}

Result Modem::OnModel(const AtCommand& c, Response& r) {
    return IdentityAnswer(c, r, "+CGMM", options_.model);
}

Result Modem::OnRevision(const AtCommand& c, Response& r) {
    return IdentityAnswer(c, r, "+CGMR", options_.revision);
}

Result Modem::OnSerialNumber(const AtCommand& c, Response& r) {
    return IdentityAnswer(c, r, "+CGSN", options_.imei);
}

// Does not go through IdentityAnswer, so the IMSI comes out as a bare line whatever idPrefix says.
Result Modem::OnImsi(const AtCommand& c, Response& r) {
    if (c.form == CommandForm::Test) {
        return Result::Ok();
    }
    if (c.form != CommandForm::Action) {
        return Result::Error();
    }
    r.Line(options_.imsi);
    return Result::Ok();
}

// Test, query and set for a setting that is one number from 0 to high. The value is a reference to
// the caller's member, so a set takes effect at once. The range text is only printed and high is
// what is enforced, so a caller must change both together, as +CMEE passes 2 with "(0-2)".
Result Modem::NumberSetting(const AtCommand& c, Response& r, const char* name, int& value, int high,
                            const std::string& range) {
    switch (c.form) {
        case CommandForm::Test:
            r.Info(name, range);
            return Result::Ok();
        case CommandForm::Query:
            r.Info(name, std::to_string(value));
            return Result::Ok();
        case CommandForm::Set: {
            // "AT+CMEE=" with nothing after the sign sets 0, while text that is not a single
            // number leaves chosen empty and is refused.
            auto chosen = c.args.empty() ? std::optional<int>(0) : SingleNumber(c.args);
            if (!chosen || *chosen < 0 || *chosen > high) {
                return Result::Error();
            }
            value = *chosen;
            return Result::Ok();
        }
        case CommandForm::Action:
            return Result::Error();
    }
    // Each case above returns, so this is reached only by a form value outside the enumerators.
    // The same closing line ends the other switches on the form.
    return Result::Error();
}

Result Modem::OnErrorMode(const AtCommand& c, Response& r) {
    return NumberSetting(c, r, "+CMEE", format_.errorMode, 2, "(0-2)");
}

Result Modem::OnCharset(const AtCommand& c, Response& r) {
    switch (c.form) {
        case CommandForm::Test: {
            std::string names;
            for (Charset charset : AllCharsets()) {
                // The first name opens with a quote and later ones with a comma and a quote, so
                // two names A and B build "A","B" with no comma at either end.
                names += (names.empty() ? "\"" : ",\"") + std::string(CharsetName(charset)) + "\"";
            }
            r.Info("+CSCS", "(" + names + ")");
            return Result::Ok();
        }
        case CommandForm::Query:
            r.Info("+CSCS", "\"" + std::string(CharsetName(charset_)) + "\"");
            return Result::Ok();
        case CommandForm::Set: {
            auto fields = SplitArguments(c.args);
            auto charset =
                fields && fields->size() == 1 ? CharsetByName(fields->front().text) : std::nullopt;
            if (!charset) {
                return Result::Cme(cme::kNotSupported);
            }
            // Affects text converted from now on. Phonebook entries are converted when they are
            // read, so entries written earlier come out in the new set.
            charset_ = *charset;
            return Result::Ok();
        }
        case CommandForm::Action:
            return Result::Error();
    }
    return Result::Error();
}

// Holds no state: the query always reports 1, so a set succeeds only if it asks for 1.
Result Modem::OnFunctionality(const AtCommand& c, Response& r) {
    switch (c.form) {
        case CommandForm::Test:
            r.Info("+CFUN", "(0,1),(0,1)");
            return Result::Ok();
        case CommandForm::Query:
            r.Info("+CFUN", "1");
            return Result::Ok();
        case CommandForm::Set: {
            auto values = NumberList(c.args, {1, 0});
            // A second value that parses is accepted without being looked at: 1 and 1,1 both
            // answer OK and do nothing more. Asking for 0 is refused as not supported.
            return values && (*values)[0] == 1 ? Result::Ok() : Result::Cme(cme::kNotSupported);
        }
        case CommandForm::Action:
            return Result::Error();
    }
    return Result::Error();
}

}  // namespace revovu::sim
